#pragma once

#include <cstdint>
#include <vector>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/states/Z6RenderStateBlock.h"
#include "render/states/Z6SamplerStateBlock.h"

class EffectVertexSource;
class RenderInstParameterBlock;
struct RenderInstDrawEntry;
class GfxTexture;
class Z6EffectBinary;
class Z6EffectBinaryDataCg;

// The effect of a compiled variant: per pass a vertex and a pixel shader made
// on the render device, where each parameter id lives in them, and the
// register range of each parameter group. Parameter writes land in the
// shared shadow files and go to the device one group range at a time;
// textures, sampler states, declarations and streams are bound only when they
// change.
class Z6HlslEffect_D3D : public Z6Effect {
public:
    struct Range {
        int mFirst = 0;
        int mCount = 0;
    };
    struct Pass {
        GfxRef<GfxShader> mVertexShader;
        GfxRef<GfxShader> mPixelShader;
        uint32_t mStreamFlags = 0;
        int16_t mVertexLocations[kShaderParameterCount];
        int16_t mPixelLocations[kShaderParameterCount];
        Range mVertexRanges[kParameterGroupCount];
        Range mPixelRanges[kParameterGroupCount];
        Z6RenderStateBlock mStateBlock = Z6RenderStateBlock::MakeDefault();
        Z6RenderStateBlock mStateMask = Z6RenderStateBlock::MakeDefault();
        Z6EffectParameters mParameters;
        uint32_t mNeededGroups = 0;
        bool mbFixedFunctionFog = false;

        Pass();
        bool Uses(int id) const;
    };

    Z6HlslEffect_D3D(int effectType, uint32_t variance, uint32_t effectFeatures);

    // The effect of `variant` on the render device. An effect whose shaders
    // could not all be made keeps no pass ("Shader compile failed"), so it is
    // not valid and draws nothing.
    // Programs are in `language`: the original bytecode, or our GLSL.
    static Z6HlslEffect_D3D* Create(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant,
                                    GfxShaderLanguage language);
    // An effect with no pass, for a variant whose indices are out of range.
    static Z6HlslEffect_D3D* CreateFailed(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant);

    bool SetFloat(int id, float value) override;
    bool SetVector(int id, const float* xyzw) override;
    bool SetVectorArray(int id, int count, const float* xyzw) override;
    bool SetMatrix(int id, const float* m16) override;
    bool SetMatrixArray(int id, int count, const float* m16) override;
    bool SetTexture(int id, Z6Texture* texture) override;

    int PassCount() override { return int(mPasses.size()); }
    int GetPassCount() override { return int(mPasses.size()); }
    void End() override;
    void BeginPass(int index) override;
    // Also forgets the blocks applied, so the next pass applies them afresh.
    void EndPass() override;
    void BeginParameterGroup(int group) override;
    void CommitParameterGroup(int group) override;
    bool IsValid() override;
    // In the current pass: the instance's blocks, its state block under the
    // pass's mask, its vertices, then its draw entries in list order.
    void RenderInstance(const Z6RenderInst& instance, int layer) override;

    // A device texture with its sampler block at the id's stages; what
    // SetTexture does once the texture is resolved.
    bool SetDeviceTexture(int id, GfxTexture* texture, const Z6SamplerStateBlock& textureBlock);
    // The blocks of the slots the groups name whose hash differs from the
    // block last applied in that slot during this pass; true when any ran.
    bool ApplyParameterBlocks(const RenderInstParameterBlock* const* blocks, const Z6EffectParameters& parameters,
                              uint32_t neededGroups);
    // Binds the source's declaration and streams for the current pass unless
    // they are bound already.
    void BindVertexSource(EffectVertexSource& source);
    // The entries as draws of the bound source: indexed over the instance's
    // index range when the source indexes, else from their start vertex.
    void DrawEntries(const EffectVertexSource& source, const RenderInstDrawEntry* entries, uint32_t minIndex,
                     uint32_t maxIndex) const;

    uint32_t GetEffectFeatures() const { return mEffectFeatures; }
    const Pass* GetCurrentPass() const { return mpCurrentPass; }
    const std::vector<Pass>& GetPasses() const { return mPasses; }
    const Z6SamplerStateBlock& GetSamplerBlock(int id) const { return mSamplerBlocks[id - kFirstTextureParameter]; }
    const Z6SamplerStateBlock& GetSamplerMask(int id) const { return mSamplerMasks[id - kFirstTextureParameter]; }

private:
    static constexpr int kTextureParameters = kLastTextureParameter - kFirstTextureParameter + 1;

    bool BuildPass(const Z6EffectBinaryDataCg& variant, int index, GfxShaderLanguage language);
    // Writes `registers` float4s at the id's constant locations; false when
    // the current pass has none.
    bool WriteConstant(int id, const float* data, int registers);
    void BindStage(int stage, GfxTexture* texture, const Z6SamplerStateBlock& merged);

    uint32_t mEffectFeatures;
    int mPlatform = 0;
    std::vector<Pass> mPasses;
    Z6SamplerStateBlock mSamplerBlocks[kTextureParameters];
    Z6SamplerStateBlock mSamplerMasks[kTextureParameters];
    Pass* mpCurrentPass = nullptr;
    const Range* mpCurrentVertexRange = nullptr;
    const Range* mpCurrentPixelRange = nullptr;
    uint32_t mBoundStages = 0; // bit: SamplerStageSlot
};
