#pragma once

class Z6Texture;

// The device's shared textures the parameter blocks fall back on or bind:
// set by whoever makes the static textures with the device, cleared when it
// releases them. Null ones bind nothing. Main thread only.
struct EffectStaticTextures {
    Z6Texture* mpBlack = nullptr;
    Z6Texture* mpWhite = nullptr;
    Z6Texture* mpBumpLightmapLookup = nullptr;
    Z6Texture* mpBeckmannLookup = nullptr;
    Z6Texture* mpMlaaLookup = nullptr;
    // The toon ramps for 7, 6, 5, 4, 3 and 2 shades.
    Z6Texture* mpToonRamps[6] = {};

    static EffectStaticTextures& Get();
};
