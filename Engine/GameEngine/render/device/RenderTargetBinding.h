#pragma once

class GfxSurface;
class GfxTexture;

// What a render target hands the device layer when it is bound or copied
// into: its own surface, or else the texture whose level 0 is drawn into,
// and whether its sampler block marks it as holding sRGB data.
struct RenderTargetBinding {
    GfxSurface* mpSurface = nullptr;
    GfxTexture* mpTexture = nullptr;
    bool mbSRGB = false;
};
