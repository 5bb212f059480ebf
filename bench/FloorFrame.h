#pragma once

// The floor of a frame on an OpenGL device: the passes one engine frame ran,
// as its pass timer saw them (each section's target format and size, its
// depth buffer, whether it cleared and whether it drew), drawn again with the
// cheapest shaders: one clear where the pass cleared, one full-target quad
// reading the previous pass's target where it drew, then present. What the
// engine spends beyond this is its shaders, its geometry and its extra passes.
// The copy leaves alpha test and fog off, so the device draws it without its
// alpha-test and fog tails (unless the device is told to keep them): the
// cheapest program it makes.

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxShader.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/gl/GLPassTimer.h"

class FloorFrame {
public:
    FloorFrame(GLDevice& device, const std::vector<GLPassSection>& sections) : mDevice(device)
    {
        mbReady = MakeShaders();
        for (const GLPassSection& section : sections) {
            if (section.mTarget.mWidth == 0 || std::strcmp(section.mpName, "Present") == 0)
                continue;
            Pass pass;
            pass.mpSection = &section;
            pass.mTargets = TargetsOf(section.mTarget);
            if (!pass.mTargets || (section.mbDepth && !DepthOf(section.mTarget))) {
                mbReady = false;
                continue;
            }
            mPasses.push_back(pass);
        }
    }

    bool IsReady() const { return mbReady; }

    void Draw()
    {
        GfxTexture* input = nullptr;
        mDevice.BeginScene();
        for (Pass& pass : mPasses) {
            const GLPassSection& section = *pass.mpSection;
            if (GfxPassTimer* timer = mDevice.GetPassTimer())
                timer->Mark(section.mpName, section.mDetail);
            // Two textures per format and size, in turn, so a pass never reads what it draws.
            GfxTexture* target = pass.mTargets->mTextures[pass.mTargets->mNext].Get();
            pass.mTargets->mNext ^= 1;
            GfxRef<GfxSurface> surface;
            target->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
            mDevice.SetRenderTarget(0, surface.Get());
            mDevice.SetDepthStencilSurface(section.mbDepth ? DepthOf(section.mTarget) : nullptr);
            if (section.mClears > 0)
                mDevice.Clear(0, nullptr, eClearTarget | (section.mbDepth ? eClearZBuffer | eClearStencil : 0u),
                              0xFF000000, 1.0f, 0);
            if (section.mDraws > 0)
                DrawQuad(input);
            input = target;
        }
        mDevice.SetTexture(0, nullptr);
        mDevice.SetRenderTarget(0, BackBuffer());
        mDevice.EndScene();
        mDevice.Present(nullptr);
    }

private:
    struct TargetPair {
        GfxRef<GfxTexture> mTextures[2];
        int mNext = 0;
    };
    struct Pass {
        const GLPassSection* mpSection = nullptr;
        TargetPair* mTargets = nullptr;
    };
    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;

    bool MakeShaders()
    {
        static const char* const kVS = R"(#version 330 core
#pragma velmora_shader vs_3_0
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
layout(location = VELMORA_LOC_TEXCOORD0) in vec2 aTexCoord;
out vec2 vTexCoord;
void main()
{
    gl_Position = vec4(aPosition, 1.0);
    vTexCoord = aTexCoord;
}
)";
        static const char* const kPS = R"(#version 330 core
#pragma velmora_shader ps_3_0
in vec2 vTexCoord;
uniform sampler2D s0;
void main() { oC0 = texture(s0, vTexCoord); }
)";
        return GfxSucceeded(mDevice.CreateVertexShader({eShaderGlsl, kVS, uint32_t(std::strlen(kVS))},
                                                       mVertexShader.ReleaseAndGetAddressOf())) &&
               GfxSucceeded(mDevice.CreatePixelShader({eShaderGlsl, kPS, uint32_t(std::strlen(kPS))},
                                                      mPixelShader.ReleaseAndGetAddressOf()));
    }

    TargetPair* TargetsOf(const GfxSurfaceDesc& desc)
    {
        const Key key{desc.mWidth, desc.mHeight, uint32_t(desc.mFormat)};
        auto found = mTargets.find(key);
        if (found != mTargets.end())
            return &found->second;
        TargetPair pair;
        for (GfxRef<GfxTexture>& texture : pair.mTextures)
            if (GfxFailed(mDevice.CreateTexture(desc.mWidth, desc.mHeight, 1, eUsageRenderTarget, desc.mFormat,
                                                ePoolDefault, texture.ReleaseAndGetAddressOf())))
                return nullptr;
        return &mTargets.emplace(key, std::move(pair)).first->second;
    }

    GfxSurface* DepthOf(const GfxSurfaceDesc& desc)
    {
        const Key key{desc.mWidth, desc.mHeight, 0};
        auto found = mDepths.find(key);
        if (found != mDepths.end())
            return found->second.Get();
        GfxRef<GfxSurface> depth;
        if (GfxFailed(mDevice.CreateDepthStencilSurface(desc.mWidth, desc.mHeight, eFormatD24S8, 0, 0, false,
                                                        depth.ReleaseAndGetAddressOf())))
            return nullptr;
        return mDepths.emplace(key, std::move(depth)).first->second.Get();
    }

    GfxSurface* BackBuffer()
    {
        if (!mBackBuffer)
            mDevice.GetBackBuffer(mBackBuffer.ReleaseAndGetAddressOf());
        return mBackBuffer.Get();
    }

    void DrawQuad(GfxTexture* input)
    {
        // Position (x, y, z) and texture coordinates of a quad over the whole target.
        static const float kQuad[] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, -1, -1, 0, 0, 1, 1, -1, 0, 1, 1};
        mDevice.SetRenderState(eRenderZEnable, 0);
        mDevice.SetRenderState(eRenderZWriteEnable, 0);
        mDevice.SetRenderState(eRenderAlphaBlendEnable, 0);
        mDevice.SetRenderState(eRenderCullMode, eCullNone);
        mDevice.SetVertexShader(mVertexShader.Get());
        mDevice.SetPixelShader(mPixelShader.Get());
        mDevice.SetTexture(0, input);
        mDevice.SetFVF(eVertexFormatPosition | eVertexFormatTex1);
        mDevice.DrawPrimitiveUP(ePrimitiveTriangleStrip, 2, kQuad, 5 * sizeof(float));
    }

    GLDevice& mDevice;
    bool mbReady = false;
    GfxRef<GfxShader> mVertexShader;
    GfxRef<GfxShader> mPixelShader;
    GfxRef<GfxSurface> mBackBuffer;
    std::map<Key, TargetPair> mTargets;
    std::map<Key, GfxRef<GfxSurface>> mDepths;
    std::vector<Pass> mPasses;
};
