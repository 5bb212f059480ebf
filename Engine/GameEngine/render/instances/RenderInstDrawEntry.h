#pragma once

#include <cstdint>

// One draw of a render instance: indexed draws start at index `mStart`,
// others at vertex `mStart`; `mCount` primitives of the device's primitive
// type `mPrimitiveType` (4 triangle list, 5 strip, 6 fan). Start and count
// are 32-bit, so a draw of 32-bit indices (a long text page) reaches all of
// them. Lives in the frame heap.
struct RenderInstDrawEntry {
    uint32_t mStart = 0;
    uint32_t mCount = 0;
    uint16_t mPrimitiveType = 0;
    RenderInstDrawEntry* mpNext = nullptr;
};
