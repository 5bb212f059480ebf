// RenderDevice: the toon ramp textures and the lookup textures the effects sample.
#include <string>

#include "core/math/Vector3.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"

namespace {

// A static inside a function is built at the first call, which keeps the handle out of static
// initialisation.
Handle<Z6Texture>& BeckmannLookup()
{
    static Handle<Z6Texture> sHandle;
    return sHandle;
}

Handle<Z6Texture>& MlaaLookup()
{
    static Handle<Z6Texture> sHandle;
    return sHandle;
}

// The loaded texture, setting the handle to the named resource first when it
// does not resolve to one.
Z6Texture* LookupTexture(Handle<Z6Texture>& handle, const char* name)
{
    if (!handle.IsLoaded() || !handle.GetObject())
        handle = Handle<Z6Texture>(name);
    return handle.GetObject();
}

} // namespace

void RenderDevice::CreateToonTextures()
{
    // Slot i holds a ramp of i + 2 steps, so slot 0 becomes "ToonTexture_2" and slot 1
    // "ToonTexture_3".
    for (int i = 0; i < kToonTextureCount; ++i) {
        const int levels = i + 2;
        // The slot is passed on and the texture in it is set up anew. Without a texture the loop
        // stops, leaving the later slots as they were.
        Z6Texture* renewed = RenewStaticTexture(sState.mToonTextures[i]);
        if (!renewed)
            return;
        Z6Texture& texture = *renewed;
        texture.CreateGradient(64, 64, Vector3(0.7f, 0.7f, 0.7f), Vector3(1.0f, 1.0f, 1.0f), uint32_t(levels));
        texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressU, 0);
        texture.mSamplerState.SetSamplerState(Z6SamplerStateBlock::eSSAddressV, 0);
        texture.mName = String(("ToonTexture_" + std::to_string(levels)).c_str());
    }
}

void RenderDevice::ReleaseToonTextures()
{
    // The loop variable is a reference to the slot itself, so the null is stored there and a
    // second release deletes nothing.
    for (Z6Texture*& texture : sState.mToonTextures) {
        delete texture;
        texture = nullptr;
    }
}

Z6Texture* RenderDevice::GetBeckmannLookupTexture()
{
    return LookupTexture(BeckmannLookup(), "beckmann_lookup.d3dtx");
}

Z6Texture* RenderDevice::GetMlaaLookupTexture()
{
    return LookupTexture(MlaaLookup(), "mlaa_lookup.d3dtx");
}

// Empty handles no longer resolve, so the next Get call names the resource again and looks it up
// afresh.
void RenderDevice::ReleaseLookupTextures()
{
    BeckmannLookup() = Handle<Z6Texture>();
    MlaaLookup() = Handle<Z6Texture>();
}
