#pragma once

#include "Platform/gfx/GfxResourceDesc.h"

class Z6RenderInst;

// While it lives, a shadow-buffer draw ("SceneShadowBuffer", its soft and
// high-quality forms) of a receiver whose box is known is cut to the part
// of the viewport where the box meets a map's square (ShadowedScreenRect):
// everywhere else the draw would multiply the picture by 1. On a software
// rasteriser that is most of the second pass over the scene's geometry;
// the picture stays the same. Restores the scissor after.
class ShadowBufferScissor {
public:
    ShadowBufferScissor(int effectType, const Z6RenderInst& instance);
    ~ShadowBufferScissor();
    ShadowBufferScissor(const ShadowBufferScissor&) = delete;
    ShadowBufferScissor& operator=(const ShadowBufferScissor&) = delete;

    // No pixel of the viewport can change: the draw can be left out.
    bool DrawsNothing() const { return mbNothing; }
    bool IsCutting() const { return mbRestore; }
    // Whether draws of `effectType` leave every pixel outside their maps as it was.
    static bool KeepsPixelsOutsideMaps(int effectType);
    // On at start; off, every shadow-buffer draw covers its whole viewport (to compare).
    static void Enable(bool on) { sbEnabled = on; }
    static bool IsEnabled() { return sbEnabled; }

private:
    GfxRect mSavedRect;
    uint32_t mSavedEnable = 0;
    bool mbNothing = false;
    bool mbRestore = false;
    static inline bool sbEnabled = true;
};
