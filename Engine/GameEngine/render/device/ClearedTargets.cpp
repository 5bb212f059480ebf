/*
 * Leaves out clears that would change nothing and puts off clears that later work may make
 * needless. While enabled, Clear compares the requested values with the marks of the bound
 * surfaces, sends the device only the parts that differ and then updates the marks. One colour
 * clear and one depth-stencil clear can be pending beside the marks, and a pending one is carried
 * out through Clear. Marks describe what the device already holds, not what is pending, so
 * dropping a hold leaves them true. BeforeDraw must run ahead of a draw, or a stale mark would
 * suppress a needed clear.
 */
#include "render/device/ClearedTargets.h"

#include <cstring>

#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/GfxRenderState.h"
#include "Platform/gfx/GfxSurface.h"

namespace {

// The bound targets a clear or a draw reaches, each holding a reference
// until the set goes.
struct BoundTargets {
    explicit BoundTargets(GfxDevice& device)
    {
        // An empty slot stays null and is not counted, so loops over mColor must test each entry.
        for (uint32_t i = 0; i < 4; ++i)
            if (GfxSucceeded(device.GetRenderTarget(i, &mColor[i])) && mColor[i])
                ++mColorCount;
        device.GetDepthStencilSurface(&mDepth);
    }
    ~BoundTargets()
    {
        for (GfxSurface* surface : mColor)
            if (surface)
                surface->Release();
        if (mDepth)
            mDepth->Release();
    }
    // A copy would release the same references a second time.
    BoundTargets(const BoundTargets&) = delete;
    BoundTargets& operator=(const BoundTargets&) = delete;

    GfxSurface* mColor[4] = {};
    int mColorCount = 0;
    GfxSurface* mDepth = nullptr;
};

// True only for an exact match: on a 1280 x 720 surface the area must be 0, 0, 1280, 720. A failed
// description counts as not whole, so no mark is set on a guess.
bool IsWhole(GfxSurface* surface, const GfxRect& area)
{
    GfxSurfaceDesc desc;
    return GfxSucceeded(surface->GetDesc(desc)) && area.mLeft == 0 && area.mTop == 0 &&
           area.mRight == int32_t(desc.mWidth) && area.mBottom == int32_t(desc.mHeight);
}

GfxViewport WholeViewport(GfxSurface* surface)
{
    GfxSurfaceDesc desc;
    GfxViewport whole;
    if (GfxSucceeded(surface->GetDesc(desc))) {
        whole.mWidth = desc.mWidth;
        whole.mHeight = desc.mHeight;
    }
    return whole;
}

uint32_t State(GfxDevice& device, GfxRenderState state)
{
    uint32_t value = 0;
    device.GetRenderState(state, value);
    return value;
}

// A draw through these states writes every pixel it covers with its own
// colour alone: nothing blends, tests or masks it away.
bool WritesOpaquely(GfxDevice& device)
{
    // A channel missing from the write mask would keep its earlier content, so all four must be on
    // before a clear under the draw can be left out.
    constexpr uint32_t kAllChannels = eColorWriteRed | eColorWriteGreen | eColorWriteBlue | eColorWriteAlpha;
    return State(device, eRenderAlphaBlendEnable) == 0 && State(device, eRenderAlphaTestEnable) == 0 &&
           State(device, eRenderZEnable) == 0 && State(device, eRenderStencilEnable) == 0 &&
           State(device, eRenderScissorTestEnable) == 0 && State(device, eRenderCullMode) == eCullNone &&
           (State(device, eRenderColorWriteEnable) & kAllChannels) == kAllChannels;
}

// Shared edges count as contained, so an area contains itself.
bool Contains(const GfxRect& outer, const GfxRect& inner)
{
    return outer.mLeft <= inner.mLeft && outer.mTop <= inner.mTop && outer.mRight >= inner.mRight &&
           outer.mBottom >= inner.mBottom;
}

// Only the right and bottom edges are compared; a null surface or a failed description does not
// fit.
bool Fits(GfxSurface* surface, const GfxRect& area)
{
    GfxSurfaceDesc desc;
    return surface && GfxSucceeded(surface->GetDesc(desc)) && area.mRight <= int32_t(desc.mWidth) &&
           area.mBottom <= int32_t(desc.mHeight);
}

// Lets a depth share the integer mValue with colours and stencils: 1.0f becomes 0x3F800000.
// Equality is by bits, so 0.0f and -0.0f differ, which costs one extra clear and no correctness.
uint32_t Bits(float z)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &z, sizeof bits);
    return bits;
}

} // namespace

// The surface pointer is only compared, not followed. There is at most one mark for a surface and
// aspect, because Set reuses the one it finds. The returned pointer is good until the next Set or
// Drop moves entries.
ClearedTargets::Mark* ClearedTargets::Find(const GfxSurface* surface, Aspect aspect)
{
    for (int i = 0; i < mCount; ++i)
        if (mMarks[i].mpSurface == surface && mMarks[i].mAspect == aspect)
            return &mMarks[i];
    return nullptr;
}

void ClearedTargets::Set(const GfxSurface* surface, Aspect aspect, uint32_t value)
{
    Mark* mark = Find(surface, aspect);
    if (!mark) {
        // Full: the oldest mark goes, which only costs a clear.
        if (mCount == kMaxMarks) {
            std::memmove(&mMarks[0], &mMarks[1], sizeof(Mark) * (kMaxMarks - 1));
            --mCount;
        }
        mark = &mMarks[mCount++];
        mark->mpSurface = surface;
        mark->mAspect = aspect;
    }
    mark->mValue = value;
}

// Fills the gap with the last mark: with 5 marks, dropping index 1 moves index 4 there. Without a
// matching mark nothing happens.
void ClearedTargets::Drop(const GfxSurface* surface, Aspect aspect)
{
    if (Mark* mark = Find(surface, aspect))
        *mark = mMarks[--mCount];
}

GfxResult ClearedTargets::Clear(GfxDevice& device, uint32_t rectCount, const GfxRect* rects, uint32_t flags,
                                uint32_t color, float z, uint32_t stencil)
{
    // No marks are read or made while disabled; Enable has already emptied the table, so none can
    // be out of date later.
    if (!mbEnabled)
        return device.Clear(rectCount, rects, flags, color, z, stencil);
    BoundTargets bound(device);
    GfxViewport viewport;
    GfxRect area;
    const bool some = GfxSucceeded(device.GetViewport(viewport)) && (rectCount == 0 || rects) &&
                      GfxClearArea(viewport, rectCount > 0 ? &rects[0] : nullptr, area);
    // Several rectangles: their union is not worked out, only what stays
    // unchanged is known.
    const bool single = rectCount <= 1 && some;
    // This comes before the marks are compared, because carrying out a pending clear changes both
    // the buffer and its marks.
    if (flags & (eClearZBuffer | eClearStencil))
        SettleDepthHold(device, bound.mDepth, flags, single ? &area : nullptr);
    struct Part {
        uint32_t mFlag;
        Aspect mAspect;
        uint32_t mValue;
    };
    // Stencil values are compared by their low 8 bits, so 0x100 and 0 count as the same clear.
    const Part parts[] = {
        {eClearTarget, eColor, color}, {eClearZBuffer, eDepth, Bits(z)}, {eClearStencil, eStencil, stencil & 0xFF}};
    // Starts with everything asked for and loses each part that is already in place. With colour
    // and depth requested and only the depth mark matching, the device gets the colour flag alone.
    uint32_t needed = flags;
    for (const Part& part : parts) {
        if (!(flags & part.mFlag))
            continue;
        bool same = true;
        if (part.mAspect == eColor) {
            // One flag clears all the bound colour targets together, so a single unmarked or
            // different target keeps the colour part needed.
            same = bound.mColorCount > 0;
            for (GfxSurface* surface : bound.mColor)
                if (surface) {
                    const Mark* mark = Find(surface, eColor);
                    same = same && mark && mark->mValue == part.mValue;
                }
        } else {
            const Mark* mark = bound.mDepth ? Find(bound.mDepth, part.mAspect) : nullptr;
            same = mark && mark->mValue == part.mValue;
        }
        if (same)
            needed &= ~part.mFlag;
    }
    if (needed == 0)
        return eResultOk;
    const GfxResult result = device.Clear(rectCount, rects, needed, color, z, stencil);
    if (GfxFailed(result))
        return result;
    for (const Part& part : parts) {
        if (!(needed & part.mFlag))
            continue;
        GfxSurface* const* surfaces = part.mAspect == eColor ? bound.mColor : &bound.mDepth;
        const int count = part.mAspect == eColor ? 4 : 1;
        for (int i = 0; i < count; ++i) {
            GfxSurface* surface = surfaces[i];
            if (!surface)
                continue;
            const Mark* mark = Find(surface, part.mAspect);
            // A clear over the whole surface proves one value throughout. A partial or unknown
            // area proves nothing new, but a mark with the same value stays true: with two colour
            // targets, one already marked black, a partial black clear keeps that mark and leaves
            // the other target unmarked.
            if (single && IsWhole(surface, area))
                Set(surface, part.mAspect, part.mValue);
            else if (!(mark && mark->mValue == part.mValue))
                Drop(surface, part.mAspect);
        }
    }
    return result;
}

void ClearedTargets::BeforeDraw(GfxDevice& device)
{
    // With nothing marked or pending, a draw costs no device queries.
    if (mCount == 0 && !mpHeld && !mpHeldDepth)
        return;
    BoundTargets bound(device);
    // A draw that tests neither depth nor stencil leaves the pending clear waiting.
    if (State(device, eRenderZEnable) != 0 || State(device, eRenderStencilEnable) != 0)
        SettleDepthHold(device, bound.mDepth, 0, nullptr);
    if (mpHeld) {
        GfxViewport viewport;
        // Three things must hold: the draw goes to the held target, its viewport is that whole
        // target, and its states write every pixel. On a 1280 x 720 target, a viewport 700 high
        // fails and the clear is done first.
        const bool covers = bound.mColor[0] == mpHeld && GfxSucceeded(device.GetViewport(viewport)) &&
                            viewport == WholeViewport(bound.mColor[0]) && WritesOpaquely(device);
        if (!covers)
            DoHeldClear(device);
        mpHeld = nullptr;
    }
    // Must follow the pending clears above: they set marks of their own, which this draw is about
    // to make untrue.
    for (GfxSurface* surface : bound.mColor)
        if (surface)
            Drop(surface, eColor);
    if (bound.mDepth) {
        // Depth testing without depth writes leaves the depth values alone, so that mark survives.
        // Stencil has no such check: enabling it is enough to lose the mark.
        if (State(device, eRenderZEnable) != 0 && State(device, eRenderZWriteEnable) != 0)
            Drop(bound.mDepth, eDepth);
        if (State(device, eRenderStencilEnable) != 0)
            Drop(bound.mDepth, eStencil);
    }
}

void ClearedTargets::HoldColorClear(GfxDevice& device, uint32_t color)
{
    // There is room for one held colour clear, so an earlier one is carried out before it could be
    // overwritten.
    EndCoveringDraw(device);
    GfxSurface* target = nullptr;
    if (GfxFailed(device.GetRenderTarget(0, &target)) || !target)
        return;
    if (!mbEnabled) {
        // The clear is bounded by the viewport, so it is widened to the whole target for the call
        // and put back afterwards.
        GfxViewport saved;
        device.GetViewport(saved);
        device.SetViewport(WholeViewport(target));
        device.Clear(0, nullptr, eClearTarget, color, 0.0f, 0);
        device.SetViewport(saved);
        target->Release();
        return;
    }
    // If the target already holds this colour throughout, nothing is held and IsHolding stays
    // false.
    const Mark* mark = Find(target, eColor);
    if (!(mark && mark->mValue == color)) {
        mpHeld = target;
        mHeldColor = color;
    }
    // The hold keeps a bare pointer, so the target must live until the hold ends.
    target->Release();
}

void ClearedTargets::EndCoveringDraw(GfxDevice& device)
{
    if (!mpHeld)
        return;
    DoHeldClear(device);
    mpHeld = nullptr;
}

// Binds the held target if another is current, clears it through Clear so that marks are used and
// updated, then restores the earlier target. The viewport is restored last, after both target
// switches.
void ClearedTargets::DoHeldClear(GfxDevice& device)
{
    GfxSurface* held = mpHeld;
    mpHeld = nullptr;
    GfxSurface* current = nullptr;
    device.GetRenderTarget(0, &current);
    GfxViewport saved;
    device.GetViewport(saved);
    if (current != held)
        device.SetRenderTarget(0, held);
    device.SetViewport(WholeViewport(held));
    Clear(device, 0, nullptr, eClearTarget, mHeldColor, 0.0f, 0);
    if (current != held && current)
        device.SetRenderTarget(0, current);
    device.SetViewport(saved);
    if (current)
        current->Release();
}

// Reports only clears the device has carried out; a held colour clear does not count. Without a
// mark, `color` is left unchanged.
bool ClearedTargets::HoldsOneColor(const GfxSurface* surface, uint32_t& color)
{
    const Mark* mark = surface ? Find(surface, eColor) : nullptr;
    if (mark)
        color = mark->mValue;
    return mark != nullptr;
}

void ClearedTargets::Forget(const GfxSurface* surface)
{
    if (surface && surface == mpHeldDepth)
        mpHeldDepth = nullptr;
    // Harmless for a null surface, since marks are made for bound surfaces only.
    for (Aspect aspect : {eColor, eDepth, eStencil})
        Drop(surface, aspect);
}

void ClearedTargets::ForgetMarks()
{
    mCount = 0;
    // The held colour clear is dropped without being done, as its target is also known by address
    // alone.
    mpHeld = nullptr;
}

void ClearedTargets::ForgetAll()
{
    ForgetMarks();
    // The other held depth fields keep old values, which mean nothing while this pointer is null.
    mpHeldDepth = nullptr;
}

// Either records the clear for later or passes it to Clear at once. There is one hold, so a clear
// of a second depth buffer is done immediately while another buffer's is pending. The marks are
// not touched here, since the device has not changed yet.
void ClearedTargets::HoldDepthStencilClear(GfxDevice& device, uint32_t flags, float z, uint32_t stencil)
{
    flags &= eClearZBuffer | eClearStencil;
    BoundTargets bound(device);
    GfxSurface* backBuffer = nullptr;
    device.GetBackBuffer(&backBuffer);
    GfxViewport viewport;
    GfxRect area;
    GfxSurfaceDesc desc;
    uint32_t stencilBits = 0;
    // Held only where doing it later is sure to write what it would now:
    // values the device takes, one colour target (the others would cut a
    // clear to their size) and an area the back buffer can stand in for.
    const bool holdable = mbEnabled && flags != 0 && bound.mDepth && bound.mColorCount == 1 && bound.mColor[0] &&
                          (!mpHeldDepth || mpHeldDepth == bound.mDepth) && z >= 0.0f && z <= 1.0f &&
                          GfxSucceeded(bound.mDepth->GetDesc(desc)) && IsGfxDepthFormat(desc.mFormat, &stencilBits) &&
                          (stencilBits > 0 || !(flags & eClearStencil)) && GfxSucceeded(device.GetViewport(viewport)) &&
                          GfxClearArea(viewport, nullptr, area) && Fits(backBuffer, area);
    // Needed only for the size check; DoHeldDepthClear fetches the back buffer again if it wants
    // it.
    if (backBuffer)
        backBuffer->Release();
    if (!holdable) {
        Clear(device, 0, nullptr, flags, 0, z, stencil);
        return;
    }
    // A hold this one does not cover is done first.
    SettleDepthHold(device, bound.mDepth, flags, &area);
    // Parts the buffer already holds need nothing.
    const Mark* depthMark = Find(bound.mDepth, eDepth);
    // Looked up after the settling above, which may have carried out an older clear and changed
    // the marks.
    const Mark* stencilMark = Find(bound.mDepth, eStencil);
    if (depthMark && depthMark->mValue == Bits(z))
        flags &= ~uint32_t(eClearZBuffer);
    if (stencilMark && stencilMark->mValue == (stencil & 0xFF))
        flags &= ~uint32_t(eClearStencil);
    if (flags == 0)
        return;
    mpHeldDepth = bound.mDepth;
    mHeldDepthFlags = flags;
    mHeldZ = z;
    mHeldStencil = stencil;
    mHeldDepthArea = area;
}

void ClearedTargets::SettleDepthHold(GfxDevice& device, GfxSurface* depth, uint32_t flags, const GfxRect* area)
{
    if (!mpHeldDepth || depth != mpHeldDepth)
        return;
    // The pending clear may vanish only if the new one rewrites all its parts over all its area.
    // Held depth and stencil followed by a depth-only clear must be done, or the stencil part
    // would be lost. A null area, as BeforeDraw passes, also forces it.
    if (area && (flags & mHeldDepthFlags) == mHeldDepthFlags && Contains(*area, mHeldDepthArea))
        mpHeldDepth = nullptr;
    else
        DoHeldDepthClear(device);
}

void ClearedTargets::DoHeldDepthClear(GfxDevice& device)
{
    GfxSurface* held = mpHeldDepth;
    // Emptied before the work starts: the Clear below calls SettleDepthHold, which would otherwise
    // find this same hold and come back here.
    mpHeldDepth = nullptr;
    // These references keep the targets alive while they are unbound below.
    BoundTargets bound(device);
    GfxViewport savedViewport;
    GfxRect savedScissor;
    device.GetViewport(savedViewport);
    device.GetScissorRect(savedScissor);
    // Render target 0 bounds the viewport; when it is too small or shares the
    // clear with others, the back buffer (which the area fitted) stands in.
    GfxSurface* host = nullptr;
    if (!(bound.mColorCount == 1 && Fits(bound.mColor[0], mHeldDepthArea))) {
        device.GetBackBuffer(&host);
        if (host) {
            for (uint32_t i = 1; i < 4; ++i)
                if (bound.mColor[i])
                    device.SetRenderTarget(i, nullptr);
            device.SetRenderTarget(0, host);
        }
    }
    if (bound.mDepth != held)
        device.SetDepthStencilSurface(held);
    const GfxRect& area = mHeldDepthArea;
    // Clear is called without rectangles, so the viewport carries the held area. An area of 0, 0,
    // 1280, 720 gives a viewport 1280 wide and 720 high.
    device.SetViewport(GfxViewport{uint32_t(area.mLeft), uint32_t(area.mTop), uint32_t(area.mRight - area.mLeft),
                                   uint32_t(area.mBottom - area.mTop), 0.0f, 1.0f});
    // Going through Clear marks the buffer when the area was all of it, so a repeat of the same
    // clear can be skipped.
    Clear(device, 0, nullptr, mHeldDepthFlags, 0, mHeldZ, mHeldStencil);
    if (bound.mDepth != held)
        device.SetDepthStencilSurface(bound.mDepth);
    if (host) {
        // Only slots that were bound are set again; the viewport follows once the targets are
        // back.
        for (uint32_t i = 0; i < 4; ++i)
            if (bound.mColor[i])
                device.SetRenderTarget(i, bound.mColor[i]);
        device.SetScissorRect(savedScissor);
        host->Release();
    }
    device.SetViewport(savedViewport);
}
