#pragma once

#include <cstdint>

// One draw of a render instance: indexed draws start at index `mStart`,
// others at vertex `mStart`; `mCount` primitives of the device's primitive
// type `mPrimitiveType` (4 triangle list, 5 strip, 6 fan). Lives in the
// frame heap.
struct RenderInstDrawEntry {
    uint16_t mStart = 0;
    uint16_t mCount = 0;
    uint16_t mPrimitiveType = 0;
    RenderInstDrawEntry* mpNext = nullptr;
};
