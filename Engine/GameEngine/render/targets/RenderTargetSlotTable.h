#pragma once

#include <cstdint>

struct RenderTargetSlot;

// What each render-target slot is: its size for a back buffer, the pool kind
// of its targets and whether it lives for a frame or for one after-effect step.
struct SlotTargetRequest {
    int32_t mWidth;
    int32_t mHeight;
    int32_t mKind;
};

// The size of the shadow slots 1 to 4: 512 from a longer side of 1028,
// 128 below 516, else 256.
int32_t ShadowSlotSize(int32_t backBufferWidth, int32_t backBufferHeight);
// The slot's size for the back buffer; 0 x 0 for an id that is no slot.
void SlotSizeOf(int id, int32_t backBufferWidth, int32_t backBufferHeight, int32_t& width, int32_t& height);
// The pool kind of the slot's primary target (`softShadows` turns the shadow
// slots 11 to 18 from kind 2 to kind 3).
int32_t SlotKindOf(int id, bool softShadows);
// Released after each after-effect step rather than at the end of the frame.
bool IsTransientSlot(int id);
// The texel size of these slots is square: 1/width on both axes.
bool HasSquareTexels(int id);
// What the slot's ping-pong second target is made as.
SlotTargetRequest SecondTargetRequestOf(const RenderTargetSlot& slot);
