#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/image/SurfaceView.h"

// Image tests: a rendered picture against a small reference PNG that was
// looked at by eye before it was committed, within a tolerance, and exact
// probes of single pixels where a value is fixed.
namespace velmora_test {

struct ImageTolerance {
    uint32_t mChannel = 2;   // the largest difference allowed in a channel (0..255)
    uint32_t mBadPixels = 0; // pixels allowed beyond it
};

// Whether `actual` (any format the image layer converts) matches the PNG at
// `referencePath`. On a mismatch the actual picture and a difference image
// (white where a pixel is off) are written as "<name>.actual.png" and
// "<name>.diff.png" into $VELMORA_IMAGE_OUTPUT (default: the working folder)
// and the message names them. With VELMORA_UPDATE_IMAGES=1 in the
// environment the reference is written from `actual` instead (look at it
// before committing it).
::testing::AssertionResult MatchesReferencePng(const ConstSurfaceView& actual, const std::string& referencePath,
                                               ImageTolerance tolerance = {});

// Pixel (x, y) of `view` as 0xAARRGGBB, converted from any format the image
// layer converts (values rounded to bytes).
uint32_t PixelAt(const ConstSurfaceView& view, uint32_t x, uint32_t y);

} // namespace velmora_test
