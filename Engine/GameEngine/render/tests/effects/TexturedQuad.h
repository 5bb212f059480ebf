#pragma once

#include <cstdint>

#include "Platform/gfx/GfxPrimitiveType.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/instances/RenderInstDrawEntry.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/textures/Z6Texture.h"

namespace effect_test {

// The textures block of an instance: the diffuse map.
class DiffuseBlock : public RenderInstParameterBlock {
public:
    explicit DiffuseBlock(Z6Texture* texture) : mpTexture(texture) {}
    void Apply(Z6Effect& effect, const Z6EffectParameters&, const RenderInstParameterBlock*) const override
    {
        effect.SetTexture(eShaderParam_sDiffuseMap, mpTexture);
    }
    Z6Texture* mpTexture;
};

// The whole screen as a real vertex array on the render device: clip-space
// positions and texture coordinates in buffers of their own, six 16-bit
// indices for two triangles, and a 2 x 1 texture (red left, blue right)
// sampled at points with clamped addresses.
struct TexturedQuad {
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kBlue = 0xFF0000FFu;

    bool Make()
    {
        const float positions[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        const float texCoords[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Counter-clockwise on screen: the default state block culls clockwise.
        const uint16_t indices[6] = {0, 2, 1, 2, 3, 1};
        mPositions.SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
        mTexCoords.SetVertexComponent(eSlotTexCoord0, 0, 2, eVTypeFloat);
        if (!mPositions.Create(4, 12, 1, 0) || !mTexCoords.Create(4, 8, 3, 0) || !mIndices.Create(6, 101, 0))
            return false;
        if (!mPositions.Lock() || !mTexCoords.Lock() || !mIndices.Lock())
            return false;
        for (int i = 0; i < 4; ++i) {
            mPositions.SetVertex(i, positions[i]);
            mTexCoords.SetVertex(i, texCoords[i]);
        }
        for (int i = 0; i < 6; ++i)
            mIndices.SetIndex(i, indices[i]);
        if (!mPositions.Unlock() || !mTexCoords.Unlock() || !mIndices.Unlock())
            return false;
        mArray.SetVertexBuffer(&mPositions);
        mArray.SetVertexBuffer(&mTexCoords);
        mArray.SetIndexBuffer(&mIndices);

        mTexture.Create(2, 1, true, false);
        void* data = nullptr;
        int32_t pitch = 0;
        if (!mTexture.LockRect(0, &data, &pitch))
            return false;
        static_cast<uint32_t*>(data)[0] = kRed;
        static_cast<uint32_t*>(data)[1] = kBlue;
        mTexture.UnlockRect(0);
        mTexture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSClamp);
        mTexture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSClamp);
        mTexture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
        return mTexture.GetD3DTexture() != nullptr;
    }

    // `instance` draws the quad as two indexed triangles, with `block`.
    void Fill(Z6RenderInst& instance, RenderInstParameterBlock& block, RenderInstDrawEntry& entry)
    {
        instance.mpParams[Z6RenderInst::eParamTextures] = &block;
        instance.mpVertices = &mArray;
        instance.SetIndexRange(0, 3);
        entry = {0, 2, ePrimitiveTriangleList, nullptr};
        instance.mpDrawEntries = &entry;
    }

    Z6VertexBuffer mPositions;
    Z6VertexBuffer mTexCoords;
    Z6IndexBuffer mIndices;
    Z6VertexArray mArray;
    Z6Texture mTexture;
};

} // namespace effect_test
