#pragma once

#include <cstdint>

// The device viewport as the renderer saves and restores it: size and
// top-left corner in pixels of the render target, then the depth range.
struct ViewportRect {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;

    bool operator==(const ViewportRect&) const = default;
};
