#pragma once

#include <cstdint>

// Where a decoded frame goes: four 8-bit planes, each a pointer to its first
// row and the bytes from one row to the next. Y and A are the picture's size,
// cR and cB half of it rounded up. A null pointer skips its plane.
struct MoviePlanes {
    enum Plane { eY, eCr, eCb, eA, ePlaneCount };
    struct Entry {
        uint8_t* mpData = nullptr;
        int32_t mPitch = 0;
    };
    Entry mPlanes[ePlaneCount];
};
