/*
 * Turns a pool kind into a texture format and a sampler block and builds the texture from them.
 * Construction only links the object into the pool's list; Create gives it a texture and a kind,
 * and the destructor releases the texture and unlinks the object.
 */
#include "render/targets/Z6RenderTarget.h"

#include "render/targets/RenderTargetPool.h"
#include "resource/ObjCacheMgr.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

// Texture format codes of Z6Texture::CreateRenderTarget.
constexpr int kFormatA8R8G8B8 = 0;
constexpr int kFormatA16B16G16R16F = 2;
constexpr int kFormatR32F = 3;

} // namespace

Z6RenderTarget::Z6RenderTarget()
{
    RenderTargetPool::sTargets.PushBack(this);
}

Z6RenderTarget::~Z6RenderTarget()
{
    mTexture.ReleaseAll();
    RenderTargetPool::sTargets.Remove(this);
}

int Z6RenderTarget::TextureFormatCodeOf(int32_t kind)
{
    switch (kind) {
    case eKindDepthPoint:
    case eKindFloat: return kFormatR32F;
    case eKindHalfFloatBorder:
    case eKindHalfFloat:
    case eKindVelocity: return kFormatA16B16G16R16F;
    default: return kFormatA8R8G8B8;
    }
}

Z6SamplerStateBlock Z6RenderTarget::SamplerStateOf(int32_t kind)
{
    // Starting from wrap, wrap, filtered (0x111), kind 1 becomes clamped with the sRGB bit: 0x100
    // + 0x2000 = 0x2100. Kind 2 becomes border on both axes, white and unfiltered: 0x2 + 0x20 +
    // 0x200 = 0x222.
    Z6SamplerStateBlock block = Z6SamplerStateBlock::GetDefaultBlock();
    const bool border = kind == eKindDepthPoint || kind == eKindHalfFloatBorder;
    const uint32_t address = border ? Z6SamplerStateBlock::eSSBorder : Z6SamplerStateBlock::eSSClamp;
    block.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, address);
    block.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, address);
    if (border)
        block.SetSamplerState(Z6SamplerStateBlock::eSSBorderColor, 1);
    if (kind == eKindDepthPoint)
        block.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
    if (kind == eKindColorSRGB)
        block.SetSamplerState(Z6SamplerStateBlock::eSSSRGB, 1);
    return block;
}

bool Z6RenderTarget::Create(int32_t width, int32_t height, int32_t kind)
{
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->ManageMemory();
    const Z6SamplerStateBlock sampling = SamplerStateOf(kind);
    mTexture.mSamplerState = sampling;
    const bool made = mTexture.CreateRenderTarget(uint32_t(width), uint32_t(height), TextureFormatCodeOf(kind));
    // The texture's creation clamps U and V; the white border of the shadow
    // kinds must survive it, or lookups outside a shadow map read its edge.
    mTexture.mSamplerState = sampling;
    // The kind is set even when creation failed; the pool's MakeInUse then deletes the object, so
    // it is not matched by a later request.
    mKind = kind;
    return made;
}
