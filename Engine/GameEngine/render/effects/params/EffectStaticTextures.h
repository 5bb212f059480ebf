#pragma once

class Z6Texture;

// The device's shared textures the parameter blocks fall back on or bind:
// set by whoever makes the static textures with the device, cleared when it
// releases them. Null ones bind nothing. The Beckmann and MLAA lookups are
// not here: they are resources the cache may unload, so the blocks ask the
// device for them (RenderDevice::GetBeckmannLookupTexture) at each use.
// Main thread only.
struct EffectStaticTextures {
    Z6Texture* mpBlack = nullptr;
    Z6Texture* mpWhite = nullptr;
    Z6Texture* mpBumpLightmapLookup = nullptr;
    // The toon ramps for 7, 6, 5, 4, 3 and 2 shades.
    Z6Texture* mpToonRamps[6] = {};

    static EffectStaticTextures& Get();
};
