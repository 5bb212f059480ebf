#pragma once

#include <cstdint>

#include "core/list/ListNode.h"
#include "core/object/WeakPointer.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/targets/PoolUse.h"
#include "render/textures/Z6Texture.h"

// A texture the renderer draws into (scene passes, after effects, shadow
// maps), or the view of the back buffer. Made and kept by RenderTargetPool:
// users acquire one of a kind and size and give it back when done.
class Z6RenderTarget : public WeakPointerID, public ListNode<Z6RenderTarget, 0>, public PoolUse {
public:
    // Pool kinds: what the target holds, hence its texture format and how it is sampled.
    enum Kind : int32_t {
        eKindColor = 0,           // A8R8G8B8, clamped; never reused by the pool
        eKindColorSRGB = 1,       // A8R8G8B8, clamped, sRGB
        eKindDepthPoint = 2,      // R32F, white border, point sampled
        eKindHalfFloatBorder = 3, // A16B16G16R16F, white border
        eKindHalfFloat = 4,       // A16B16G16R16F, clamped
        eKindFloat = 5,           // R32F, clamped
        eKindVelocity = 6,        // A16B16G16R16F, clamped
    };

    // Not yet created: kind -1. Links itself at the tail of the pool's list.
    Z6RenderTarget();
    Z6RenderTarget(const Z6RenderTarget&) = delete;
    Z6RenderTarget& operator=(const Z6RenderTarget&) = delete;
    ~Z6RenderTarget() override;

    // Lets the resource cache make room, then makes the texture of `kind`
    // (an unknown kind makes kind 0's format and sampling). False, the texture
    // empty, when the device cannot make it.
    bool Create(int32_t width, int32_t height, int32_t kind);
    // The texture format code (Z6Texture::CreateRenderTarget) and the sampler
    // block of a kind.
    static int TextureFormatCodeOf(int32_t kind);
    static Z6SamplerStateBlock SamplerStateOf(int32_t kind);

    int32_t GetKind() const { return mKind; }
    Z6Texture& GetTexture() { return mTexture; }
    const Z6Texture& GetTexture() const { return mTexture; }
    // The size the device really made.
    int32_t GetWidth() const { return int32_t(mTexture.mWidth); }
    int32_t GetHeight() const { return int32_t(mTexture.mHeight); }

private:
    friend class RenderTargetPool;
    friend class RenderDevice;

    Z6Texture mTexture;
    int32_t mKind = -1;
};
