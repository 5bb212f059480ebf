#pragma once

#include <cstdint>

// Fixed-function transforms, set with GfxDevice::SetTransform as 16 floats:
// row-major matrices for row vectors (a point is multiplied on the left).
enum GfxTransformState : uint8_t {
    eTransformWorld,
    eTransformView,
    eTransformProjection,
    eTransformTexture0,
    eTransformStateCount = eTransformTexture0 + 8
};

// "World", "View", "Projection", "Texture0".."Texture7".
const char* GfxTransformStateName(GfxTransformState state);
