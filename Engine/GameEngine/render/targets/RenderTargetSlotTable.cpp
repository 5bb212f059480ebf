/*
 * Answers what size, kind and lifetime a render-target slot has, from a constant table indexed by
 * slot id. The functions keep no state: sizes are computed from the back-buffer dimensions passed
 * in, and RenderDevice stores them in its slot records. Shadow-map slots and second targets follow
 * extra rules in code on top of their table rows.
 */
#include "render/targets/RenderTargetSlotTable.h"

#include <algorithm>

#include "render/targets/RenderTargetSlot.h"
#include "render/targets/Z6RenderTarget.h"

namespace {

// The order from eShadow to eShadowEighth is arithmetic: the distance from eShadow is the number
// of halvings in SlotSizeOf.
enum SlotSize : uint8_t { eFull, eHalf, eShadow, eShadowHalf, eShadowQuarter, eShadowEighth, eShadowMap };

struct SlotRow {
    SlotSize mSize;
    int8_t mKind;
    bool mbTransient;
};

constexpr int32_t kShadowMapSlotSize = 1024;

// The row's position is the slot id. A row left out at the end would compile silently as full
// size, kind 0, not transient.
constexpr SlotRow kSlots[RenderTargetSlot::kSlotCount] = {
    {eFull, 1, false},         // 0 the scene
    {eShadow, 1, true},        // 1..4 blur chain
    {eShadowHalf, 1, true},    //
    {eShadowQuarter, 1, true}, //
    {eShadowEighth, 1, true},  //
    {eFull, 1, true},          // 5
    {eFull, 1, false},         // 6 glow
    {eFull, 1, false},         // 7 2D shadow
    {eFull, 1, true},          // 8 2D shadow mask
    {eFull, 1, true},          // 9
    {eFull, 1, true},          // 10
    {eShadowMap, 2, false},    // 11..18 shadow maps
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eShadowMap, 2, false},    //
    {eFull, 1, false},         // 19 normals
    {eFull, 1, false},         // 20 outlines
    {eFull, 1, false},         // 21 depth
    {eFull, 1, false},         // 22 sorted alpha
    {eFull, 5, false},         // 23 linear depth
    {eHalf, 5, true},          // 24 linear depth, quarter
    {eFull, 5, true},          // 25
    {eFull, 1, true},          // 26 edges
    {eFull, 1, true},          // 27 edge lengths
    {eFull, 4, false},         // 28 dynamic light
    {eFull, 4, false},         // 29
    {eFull, 1, true},          // 30
    {eHalf, 1, true},          // 31
    {eFull, 6, false},         // 32 velocity
    {eFull, 6, false},         // 33 previous velocity
};

bool IsSlot(int id)
{
    return id >= 0 && id < RenderTargetSlot::kSlotCount;
}

bool IsShadowMapSlot(int id)
{
    // This range has to agree with the eShadowMap rows of the table.
    return id >= 11 && id <= 18;
}

// An unsigned shift, as the sizes are halved.
int32_t Shift(int32_t size, int bits)
{
    return int32_t(uint32_t(size) >> bits);
}

} // namespace

// By the longer side, so 800 x 450 gets 256.
int32_t ShadowSlotSize(int32_t backBufferWidth, int32_t backBufferHeight)
{
    // 1280 x 720 gives 512, 1027 x 600 gives 256 and 515 x 400 gives 128.
    const int32_t longer = std::max(backBufferWidth, backBufferHeight);
    if (longer >= 1028)
        return 512;
    if (longer < 516)
        return 128;
    return 256;
}

void SlotSizeOf(int id, int32_t backBufferWidth, int32_t backBufferHeight, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!IsSlot(id))
        return;
    const int32_t shadow = ShadowSlotSize(backBufferWidth, backBufferHeight);
    switch (kSlots[id].mSize) {
    case eFull:
        width = backBufferWidth;
        height = backBufferHeight;
        break;
    case eHalf:
        width = Shift(backBufferWidth, 1);
        height = Shift(backBufferHeight, 1);
        break;
    case eShadow:
    case eShadowHalf:
    case eShadowQuarter:
    // With a shadow size of 512, slot 4 is three steps from eShadow, so its edge is 512 >> 3 = 64;
    // slot 1 keeps 512.
    case eShadowEighth: width = height = Shift(shadow, kSlots[id].mSize - eShadow); break;
    case eShadowMap: width = height = kShadowMapSlotSize; break;
    }
}

int32_t SlotKindOf(int id, bool softShadows)
{
    if (!IsSlot(id))
        return 0;
    // Soft shadows override the table for slots 11 to 18 only, so the kind must be asked for with
    // the current setting when a target is acquired.
    if (softShadows && IsShadowMapSlot(id))
        return Z6RenderTarget::eKindHalfFloatBorder;
    return kSlots[id].mKind;
}

bool IsTransientSlot(int id)
{
    return IsSlot(id) && kSlots[id].mbTransient;
}

bool HasSquareTexels(int id)
{
    return (id >= 1 && id <= 4) || IsShadowMapSlot(id);
}

// The second target's kind follows from the slot id, not from the primary's table row. Slots 11 to
// 18 get kind 3 even while their primary is kind 2, slot 25 gets kind 5, and the others get kind
// 1.
SlotTargetRequest SecondTargetRequestOf(const RenderTargetSlot& slot)
{
    if (IsShadowMapSlot(slot.mId))
        return {kShadowMapSlotSize, kShadowMapSlotSize, Z6RenderTarget::eKindHalfFloatBorder};
    if (slot.mId == 25)
        return {slot.mWidth, slot.mHeight, Z6RenderTarget::eKindFloat};
    return {slot.mWidth, slot.mHeight, Z6RenderTarget::eKindColorSRGB};
}
