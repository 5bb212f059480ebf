#pragma once

#include <cstdint>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "core/list/ListNode.h"
#include "meta/BinaryBuffer.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/states/Z6SamplerStateBlock.h"

class MetaStream;
class Z6Effect;
class Z6EffectBinary;

// One variant of an effect binary: everything one variance key draws with.
// The class a file names for it decides which kind is made (see
// EffectVariantClasses); each kind reads and writes its own members.
class Z6EffectBinaryData : public ListNode<Z6EffectBinaryData, 0> {
public:
    virtual ~Z6EffectBinaryData() = default;

    // The effect of this variant for `binary`, or null when this kind makes
    // none on the current device.
    virtual Z6Effect* CreateEffect(Z6EffectBinary& /*binary*/) { return nullptr; }
    virtual int GetVideoMemorySize() const { return 0; }
    // Moves the members in the stream's direction; false when the stream
    // failed or a count cannot be held by the bytes left.
    virtual bool Serialize(MetaStream& stream);

    int32_t mPlatform = 0;  // shader platform kind, 0-8 when valid
    uint32_t mVariance = 0; // the variance key
};

struct Z6VertexDeclaration {
    uint32_t mStreamFlags = 0; // bit k: the pass reads vertex component k
};

// The variant of compiled passes, in the bytecode of the original effects.
// It makes no effect itself; the kinds derived from it do.
class Z6EffectBinaryDataCg : public Z6EffectBinaryData {
public:
    struct ParameterLocation {
        int32_t mParameter = 0;
        int32_t mLocation = 0; // constant register, or sampler stage of a texture
    };
    struct ParameterOffsets {
        int32_t mParameter = 0;
        int32_t mArrayIndex = 0;
        int32_t mOffsetCount = 0;
        int32_t mFirstOffset = 0;
    };
    struct SamplerState {
        int32_t mParameter = 0; // a texture parameter id
        Z6SamplerStateBlock mStateBlock;
        Z6SamplerStateBlock mStateMask;

        // What an array of them appends without a value: both blocks the
        // engine's default block.
        static SamplerState MakeArrayElementDefault()
        {
            return {0, Z6SamplerStateBlock::GetDefaultBlock(), Z6SamplerStateBlock::GetDefaultBlock()};
        }
    };
    struct Pass {
        BinaryBuffer mVertexProgram;
        BinaryBuffer mFragmentProgram;
        Z6VertexDeclaration mVertexDecl;
        DCArray<ParameterLocation> mVertexParameters;
        DCArray<ParameterLocation> mFragmentParameters;
        DCArray<ParameterOffsets> mFragmentParameterOffsets;
        Z6RenderStateBlock mStateBlock = Z6RenderStateBlock::MakeDefault();
        Z6RenderStateBlock mStateMask = Z6RenderStateBlock::MakeDefault();
        Z6EffectParameters mParameters;
        DArray<unsigned int> mFragmentOffsets;
        uint32_t mNeededInterface = 0; // bit k: parameter group k
    };

    bool Serialize(MetaStream& stream) override;

    DCArray<Pass> mPasses;
    DCArray<SamplerState> mSamplerState;
    Z6EffectParameters mParameters; // the union over all passes

protected:
    // The members of this class, without the base.
    bool SerializeOwn(MetaStream& stream);
    // The effect of this variant with programs in `language`, when the
    // device runs it; one "Render" line and null otherwise.
    Z6Effect* CreateEffectIn(Z6EffectBinary& binary, GfxShaderLanguage language);
};

// The variant the original effect files hold for the Direct3D 9 device.
class Z6EffectBinaryDataHlsl_D3D : public Z6EffectBinaryDataCg {
public:
    Z6Effect* CreateEffect(Z6EffectBinary& binary) override;
    bool Serialize(MetaStream& stream) override;
};
