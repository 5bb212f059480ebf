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

class MetaClassDescription;
class MetaStream;
class Z6Effect;
class Z6EffectBinary;

// One variant of an effect binary: everything one variance key draws with.
// The class a file names for it decides which kind is made (see
// EffectVariantClasses); each kind reads and writes its own members, byte for
// byte what the member-wise serializer makes of its description.
class Z6EffectBinaryData : public ListNode<Z6EffectBinaryData, 0> {
public:
    virtual ~Z6EffectBinaryData() = default;

    // The effect of this variant for `binary`, or null when this kind makes
    // none on the current device.
    virtual Z6Effect* CreateEffect(Z6EffectBinary& /*binary*/) { return nullptr; }
    virtual int GetVideoMemorySize() const { return 0; }
    // The description of the object's own class, and its complete address:
    // what generic code holding a base pointer reaches the object by.
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectAddress() { return this; }
    // Moves the members in the stream's direction; false when the stream
    // failed or a count cannot be held by the bytes left.
    virtual bool Serialize(MetaStream& stream);

    int32_t mPlatform = 0;  // shader platform kind, 0-8 when valid
    uint32_t mVariance = 0; // the variance key, stored as an unsigned long

    static const char* GetMetaTypeName() { return "Z6EffectBinaryData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct Z6VertexDeclaration {
    uint32_t mStreamFlags = 0; // bit k: the pass reads vertex component k

    static const char* GetMetaTypeName() { return "Z6VertexDeclaration"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The variant of compiled passes, in the bytecode of the original effects.
// It makes no effect itself; the kinds derived from it do.
class Z6EffectBinaryDataCg : public Z6EffectBinaryData {
public:
    struct ParameterLocation {
        int32_t mParameter = 0;
        int32_t mLocation = 0; // constant register, or sampler stage of a texture

        static const char* GetMetaTypeName() { return "Z6EffectBinaryDataCg::ParameterLocation"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };
    struct ParameterOffsets {
        int32_t mParameter = 0;
        int32_t mArrayIndex = 0;
        int32_t mOffsetCount = 0;
        int32_t mFirstOffset = 0;

        static const char* GetMetaTypeName() { return "Z6EffectBinaryDataCg::ParameterOffsets"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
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

        static const char* GetMetaTypeName() { return "Z6EffectBinaryDataCg::SamplerState"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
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

        static const char* GetMetaTypeName() { return "Z6EffectBinaryDataCg::Pass"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    MetaClassDescription* GetMetaClassDescription() override;
    bool Serialize(MetaStream& stream) override;

    DCArray<Pass> mPasses;
    DCArray<SamplerState> mSamplerState;
    Z6EffectParameters mParameters; // the union over all passes

    static const char* GetMetaTypeName() { return "Z6EffectBinaryDataCg"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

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
    static constexpr int32_t kPlatform = 2;

    Z6EffectBinaryDataHlsl_D3D() { mPlatform = kPlatform; }

    Z6Effect* CreateEffect(Z6EffectBinary& binary) override;
    MetaClassDescription* GetMetaClassDescription() override;
    bool Serialize(MetaStream& stream) override;

    static const char* GetMetaTypeName() { return "Z6EffectBinaryDataHlsl_D3D"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
