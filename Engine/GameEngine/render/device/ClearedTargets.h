#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"

class GfxDevice;
class GfxSurface;

// Which targets hold nothing but what one clear wrote, so that a clear to the
// same values is left out (on a software rasteriser each clear of the frame's
// depth buffer costs milliseconds), and a colour clear that the next draw
// overwrites everywhere. A mark is dropped by anything that may write its
// target: a draw into it, a copy into it, a present, a read-back, a new
// target (which may take a freed one's address) and a device reset.
// Main thread only; holds no references.
class ClearedTargets {
public:
    // Clears what of `flags` would change a pixel of the bound targets (all of
    // it when nothing is known), then notes which targets hold one value
    // throughout. The result is the device's, or ok when nothing was left.
    GfxResult Clear(GfxDevice& device, uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color,
                    float z, uint32_t stencil);
    // Before a draw: the targets it may write lose their marks. A colour
    // clear held for this draw is left out when the draw covers the whole
    // target without reading it, else done first.
    void BeforeDraw(GfxDevice& device);
    // A colour clear of render target 0 that the caller's next draw, a quad
    // over every pixel of the whole target, may make needless. It is done at
    // that draw (unless the draw writes every pixel opaquely) or by
    // EndCoveringDraw when no draw came.
    void HoldColorClear(GfxDevice& device, uint32_t color);
    void EndCoveringDraw(GfxDevice& device);
    bool IsHolding() const { return mpHeld != nullptr; }
    // Off, every clear asked for reaches the device (for tests that count
    // the clears a frame asks for). On at start.
    void Enable(bool on)
    {
        mbEnabled = on;
        ForgetAll();
    }
    // Whether every pixel of `surface` holds the colour a clear wrote, and which.
    bool HoldsOneColor(const GfxSurface* surface, uint32_t& color);
    void Forget(const GfxSurface* surface);
    void ForgetAll();

private:
    enum Aspect : uint8_t { eColor, eDepth, eStencil };
    struct Mark {
        const GfxSurface* mpSurface = nullptr;
        Aspect mAspect = eColor;
        uint32_t mValue = 0;
    };
    static constexpr int kMaxMarks = 32;
    static constexpr int kMaxColorTargets = 4;

    Mark* Find(const GfxSurface* surface, Aspect aspect);
    void Set(const GfxSurface* surface, Aspect aspect, uint32_t value);
    void Drop(const GfxSurface* surface, Aspect aspect);
    void DoHeldClear(GfxDevice& device);

    bool mbEnabled = true;
    Mark mMarks[kMaxMarks];
    int mCount = 0;
    // The target a held colour clear is for (null: none held) and its colour.
    GfxSurface* mpHeld = nullptr;
    uint32_t mHeldColor = 0;
};
