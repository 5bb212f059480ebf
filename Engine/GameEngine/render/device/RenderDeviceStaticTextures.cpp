/*
 * Creates, publishes and frees the textures and the vertex stream that the device keeps for
 * general use. InitStaticResources fills the slots in the shared device state and finishes by
 * copying the pointers into the table the effects bind from. Textures that already exist are
 * renewed in place, so it can run again after a device reset without changing their addresses.
 * ReleaseRenderGlobals empties that table before it deletes what the table pointed at.
 */
#include <algorithm>
#include <new>

#include "render/buffers/FullscreenQuads.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/textures/Z6Texture.h"

namespace {

// What the buffer holds, for its owner's tag: vertex alpha.
constexpr int32_t kTagVertexAlpha = 6;

// Takes the slot by reference so that it ends up null; a slot that is already null is harmless,
// and a later creation allocates afresh.
void Delete(Z6Texture*& texture)
{
    delete texture;
    texture = nullptr;
}

// If the texture can't be allocated, the slot stays null and the step is skipped.
void MakeSolid(Z6Texture*& slot, const Vector3& colour, const char* name)
{
    if (Z6Texture* texture = RenderDevice::RenewStaticTexture(slot)) {
        texture->CreateSolidColor(colour);
        texture->mName = String(name);
    }
}

// The disc is built in a temporary texture and then assigned over the renewed one, so the slot
// keeps its address.
void MakeDisc(Z6Texture*& slot, uint32_t size, int intensity, const char* name)
{
    if (Z6Texture* texture = RenderDevice::RenewStaticTexture(slot)) {
        *texture = *RenderDevice::MakeDiffuseEnvMap(size, intensity);
        texture->mName = String(name);
    }
}

// Builds a stream in which every vertex carries the single float 1. Unlike the textures it is made
// once: a later creation finds it and leaves it alone.
void MakeConstantOneStream()
{
    if (RenderDeviceInternals::State().mConstantOneStream)
        return;
    auto* stream = new (std::nothrow) Z6VertexBuffer();
    if (!stream)
        return;
    stream->Create(RenderDevice::kConstantOneVertices, 4, kTagVertexAlpha, 0);
    if (stream->Lock()) {
        const float one = 1.0f;
        for (int32_t i = 0; i < RenderDevice::kConstantOneVertices; ++i)
            stream->SetVertex(i, &one);
        stream->Unlock();
    }
    stream->SetVertexComponent(eSlotVertexAlpha, 0, 1, eVTypeFloat);
    RenderDeviceInternals::State().mConstantOneStream = stream;
}

// The blocks bind the device's textures through this table; the ramps run
// from 7 shades down to 2, the device's from 2 up.
void PublishStaticTextures()
{
    EffectStaticTextures& statics = EffectStaticTextures::Get();
    statics.mpBlack = RenderDeviceInternals::State().mBlackTexture;
    statics.mpWhite = RenderDeviceInternals::State().mWhiteTexture;
    statics.mpBumpLightmapLookup = RenderDeviceInternals::State().mBumpLookupTexture;
    // Reverses the order: with six ramps, entry 0 takes device texture 5 and entry 5 takes device
    // texture 0.
    for (int i = 0; i < RenderDevice::kToonTextureCount; ++i)
        statics.mpToonRamps[i] = RenderDeviceInternals::State().mToonTextures[RenderDevice::kToonTextureCount - 1 - i];
}

} // namespace

// Expects a created device. The order matters at the end: the table copies plain pointers, so
// publishing has to follow the creation of every texture it names, the toon textures included.
void RenderDevice::InitStaticResources()
{
    FullscreenQuads::Init();
    MakeSolid(sState.mWhiteTexture, Vector3(1.0f, 1.0f, 1.0f), "Static White Texture");
    MakeSolid(sState.mBlackTexture, Vector3(0.0f, 0.0f, 0.0f), "Static Black Texture");
    MakeSolid(sState.mSpotLightWhiteTexture, Vector3(1.0f, 1.0f, 1.0f), "Static Spot Light White Texture");
    if (sState.mSpotLightWhiteTexture) {
        Z6SamplerStateBlock& sampler = sState.mSpotLightWhiteTexture->mSamplerState;
        sampler = Z6SamplerStateBlock::GetDefaultBlock();
        // With border addressing and a border colour of 0, coordinates outside 0 to 1 read zero
        // instead of more white.
        sampler.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, Z6SamplerStateBlock::eSSBorder);
        sampler.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, Z6SamplerStateBlock::eSSBorder);
        sampler.SetSamplerState(Z6SamplerStateBlock::eSSFiltered, 0);
        sampler.SetSamplerState(Z6SamplerStateBlock::eSSBorderColor, 0);
    }
    if (Z6Texture* lookup = RenderDevice::RenewStaticTexture(sState.mBumpLookupTexture))
        lookup->CreateBumpLookup(256, 256);
    // Intensity sets the contrast around mid grey 127: 127 spans 0 to 254, while 40 spans only 87
    // to 167.
    MakeDisc(sState.mDiffuseEnvMap, 128, 127, "Static Diffuse Env Map");
    MakeDisc(sState.mDiffuseBumpLightmapEnvMap, 128, 40, "Static Diffuse Bump Lightmap Env Map");
    MakeConstantOneStream();
    CreateToonTextures();
    PublishStaticTextures();
}

void RenderDevice::ReleaseRenderGlobals()
{
    FullscreenQuads::Release();
    // Cleared before the deletes below, so the effects' table never points at a deleted texture.
    EffectStaticTextures::Get() = EffectStaticTextures();
    for (Z6Texture** texture : {&sState.mWhiteTexture, &sState.mBlackTexture, &sState.mSpotLightWhiteTexture,
                                &sState.mBumpLookupTexture, &sState.mDiffuseEnvMap, &sState.mDiffuseBumpLightmapEnvMap})
        Delete(*texture);
    delete sState.mConstantOneStream;
    sState.mConstantOneStream = nullptr;
    ReleaseToonTextures();
    ReleaseLookupTextures();
}

// Assigning a fresh texture over the old one drops its contents but keeps its address, so pointers
// held elsewhere stay valid. Returns null only when a first allocation fails.
Z6Texture* RenderDevice::RenewStaticTexture(Z6Texture*& slot)
{
    if (slot)
        *slot = Z6Texture();
    else
        slot = new (std::nothrow) Z6Texture();
    return slot;
}

// Draws a round grey falloff, brightest in the middle and darkest from the unit circle outwards.
// If the level can't be locked, the texture comes back without being filled.
std::unique_ptr<Z6Texture> RenderDevice::MakeDiffuseEnvMap(uint32_t size, int intensity)
{
    auto texture = std::make_unique<Z6Texture>();
    // One level: the disc is drawn into level 0 only, and a chain below it
    // would sample texels nobody wrote.
    texture->Create(size, size, true, false);
    void* data = nullptr;
    int32_t pitch = 0;
    if (!texture->LockRect(0, &data, &pitch))
        return texture;
    // The clamp keeps both 127 - a and 127 + a within 0 to 254, so the cast to a byte below can't
    // overflow.
    const int a = std::clamp(intensity, 0, 127);
    const float lo = float(127 - a);
    const float hi = float(127 + a);
    // A one-texel disc has no radius: its texel is the outside grey.
    const float span = size > 1 ? float(size - 1) : 0.0f;
    for (uint32_t j = 0; j < size; ++j) {
        // Rows are stepped by the pitch in bytes, which may be larger than size * 4.
        uint8_t* texel = static_cast<uint8_t*>(data) + size_t(j) * pitch;
        // Maps the rows onto -1 to 1: for size 128, row 0 gives -1 and row 127 gives 254 / 127 - 1
        // = 1.
        const float y = span > 0.0f ? float(2 * j) / span - 1.0f : 1.0f;
        for (uint32_t i = 0; i < size; ++i, texel += 4) {
            const float x = span > 0.0f ? float(2 * i) / span - 1.0f : 1.0f;
            const float r2 = x * x + y * y;
            float grey = lo;
            // The grey falls with the squared radius. At intensity 127 and r2 = 0.25 it is 0 + 254
            // * 0.75 = 190.5, stored as 190.
            if (r2 < 1.0f)
                grey = lo + (hi - lo) * std::clamp((1.0f - r2) * 255.0f, 0.0f, 255.0f) / 255.0f;
            const auto value = uint8_t(int(grey));
            texel[0] = value;
            texel[1] = value;
            texel[2] = value;
            texel[3] = 0;
        }
    }
    texture->UnlockRect(0);
    return texture;
}
