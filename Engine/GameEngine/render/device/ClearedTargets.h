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
// The frame's depth-stencil clear can be held until something uses the
// depth buffer: a present that discards it then makes the clear needless.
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
    // A clear of the bound depth buffer inside the viewport (`flags`: depth,
    // stencil or both), done before the first draw that tests depth or
    // stencil while that buffer is bound, or before a clear of it that does
    // not cover it; left out when the buffer is forgotten (a present that
    // discards it). The buffer must live until the hold ends or ForgetAll:
    // the device's own depth buffer, which only a reset replaces. The hold
    // is only ever done while its buffer is bound.
    void HoldDepthStencilClear(GfxDevice& device, uint32_t flags, float z, uint32_t stencil);
    const GfxSurface* HeldDepthStencil() const { return mpHeldDepth; }
    // Off, every clear asked for reaches the device (for tests that count
    // the clears a frame asks for). On at start.
    void Enable(bool on)
    {
        mbEnabled = on;
        ForgetAll();
    }
    // Whether every pixel of `surface` holds the colour a clear wrote, and which.
    bool HoldsOneColor(const GfxSurface* surface, uint32_t& color);
    // What `surface` holds was replaced or made undefined as a whole: its
    // marks and a depth-stencil clear held for it go.
    void Forget(const GfxSurface* surface);
    // A new target or depth buffer may take a freed one's address: every mark
    // goes. A held depth-stencil clear stays, owed to a buffer that lives.
    void ForgetMarks();
    // A reset, another device or shutdown: marks and held clears go.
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
    // Before a clear or a draw reaching `depth` with `flags` over `area`
    // (null: unknown): a held depth-stencil clear it covers goes, else it is
    // done first.
    void SettleDepthHold(GfxDevice& device, GfxSurface* depth, uint32_t flags, const GfxRect* area);
    void DoHeldDepthClear(GfxDevice& device);

    bool mbEnabled = true;
    Mark mMarks[kMaxMarks];
    int mCount = 0;
    // The target a held colour clear is for (null: none held) and its colour.
    GfxSurface* mpHeld = nullptr;
    uint32_t mHeldColor = 0;
    // A held depth-stencil clear: its buffer (null: none), parts, values and area.
    GfxSurface* mpHeldDepth = nullptr;
    uint32_t mHeldDepthFlags = 0;
    float mHeldZ = 1.0f;
    uint32_t mHeldStencil = 0;
    GfxRect mHeldDepthArea;
};
