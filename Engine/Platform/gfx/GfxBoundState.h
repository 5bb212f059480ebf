#pragma once

#include <cstdint>

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxIndexBuffer.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxRenderState.h"
#include "Platform/gfx/GfxSamplerState.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/GfxTextureStageState.h"
#include "Platform/gfx/GfxTransformState.h"
#include "Platform/gfx/GfxVertexBuffer.h"
#include "Platform/gfx/GfxVertexDeclaration.h"

// What every device backend holds between calls, alike for all of them: the
// bound targets, resources and shaders, and the render, sampler, stage and
// transform states. GfxDeviceBase holds it for every backend; a backend adds
// what its own API needs.
class GfxBoundState {
protected:
    static constexpr uint32_t kSamplerSlots = kGfxSamplerStages + kGfxVertexSamplers;
    static constexpr uint32_t kMaxRenderTargets = 4;
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    struct Stream {
        GfxRef<GfxVertexBuffer> mBuffer;
        uint32_t mOffset = 0;
        uint32_t mStride = 0;
    };

    // The slot of a pixel stage or a vertex sampler; -1 for any other stage.
    static int SamplerSlot(uint32_t stage);
    // Drops every bound reference: targets, depth, textures, shaders, streams.
    void ReleaseBoundObjects();
    // Every state at its default and the transforms at identity; the bindings
    // dropped, then `backBuffer` and `depth` bound with a viewport and scissor
    // of the whole back buffer.
    void ResetBoundState(const GfxRef<GfxSurface>& backBuffer, const GfxRef<GfxSurface>& depth, uint32_t width,
                         uint32_t height);

    GfxRef<GfxSurface> mRenderTargets[kMaxRenderTargets];
    GfxRef<GfxSurface> mDepthStencil;
    uint32_t mRenderStates[eRenderStateCount];
    uint32_t mSamplerStates[kSamplerSlots][eSamplerStateCount];
    uint32_t mStageStates[kGfxSamplerStages][eStageStateCount];
    float mTransforms[eTransformStateCount][16];
    GfxRef<GfxTexture> mTextures[kSamplerSlots];
    GfxRef<GfxShader> mVertexShader;
    GfxRef<GfxShader> mPixelShader;
    GfxRef<GfxVertexDeclaration> mDeclaration;
    uint32_t mVertexFormat = 0;
    Stream mStreams[kGfxMaxStreams];
    GfxRef<GfxIndexBuffer> mIndices;
    GfxViewport mViewport;
    GfxRect mScissor;
};
