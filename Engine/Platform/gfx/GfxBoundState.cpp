/*
 * Turns sampler stages into array slots and puts the shared device state back to its starting
 * point. A reset drops the old bindings first, then writes the defaults, and binds the new targets
 * last, since an earlier bind would be dropped again.
 */
#include "Platform/gfx/GfxBoundState.h"

#include <cstring>

int GfxBoundState::SamplerSlot(uint32_t stage)
{
    if (stage < kGfxSamplerStages)
        return int(stage);
    // Vertex samplers follow the pixel stages in the slot arrays, so stage kGfxVertexSampler0 + 1
    // gets slot kGfxSamplerStages + 1.
    if (stage >= kGfxVertexSampler0 && stage < kGfxVertexSampler0 + kGfxVertexSamplers)
        return int(kGfxSamplerStages + stage - kGfxVertexSampler0);
    return -1;
}

void GfxBoundState::ReleaseBoundObjects()
{
    for (auto& target : mRenderTargets)
        target.Reset();
    mDepthStencil.Reset();
    for (auto& texture : mTextures)
        texture.Reset();
    mVertexShader.Reset();
    mPixelShader.Reset();
    mDeclaration.Reset();
    // A fresh Stream clears the offset and stride along with the buffer reference.
    for (Stream& stream : mStreams)
        stream = Stream();
    mIndices.Reset();
}

void GfxBoundState::ResetBoundState(const GfxRef<GfxSurface>& backBuffer, const GfxRef<GfxSurface>& depth,
                                    uint32_t width, uint32_t height)
{
    ReleaseBoundObjects();
    for (uint32_t s = 0; s < eRenderStateCount; ++s)
        mRenderStates[s] = GfxDefaultRenderStateValue(GfxRenderState(s));
    for (auto& slot : mSamplerStates)
        for (uint32_t s = 0; s < eSamplerStateCount; ++s)
            slot[s] = GfxDefaultSamplerStateValue(GfxSamplerState(s));
    for (uint32_t stage = 0; stage < kGfxSamplerStages; ++stage)
        for (uint32_t s = 0; s < eStageStateCount; ++s)
            mStageStates[stage][s] = GfxDefaultTextureStageValue(stage, GfxTextureStageState(s));
    for (auto& matrix : mTransforms)
        std::memcpy(matrix, kIdentity, sizeof(kIdentity));
    mVertexFormat = 0;
    // Only target 0 is bound again; the others stay null from the release above.
    mRenderTargets[0] = backBuffer;
    mDepthStencil = depth;
    mViewport = {0, 0, width, height, 0.0f, 1.0f};
    mScissor = {0, 0, int32_t(width), int32_t(height)};
}
