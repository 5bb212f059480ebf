#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/image/Image.h"
#include "support/ImageCompare.h"

namespace velmora_test {

// Base of rendered-image tests: a headless OpenGL device per test (SDL's
// offscreen driver, Mesa's llvmpipe without a GPU) with a small back buffer,
// the driver kept for the leak check, and the picture read back and compared
// with a reference PNG (MatchesReferencePng: on a mismatch the actual and
// difference images are written beside the test's output). No GL error may
// be left when the test ends.
class GLImageTest : public ::testing::Test {
protected:
    GLImageTest(uint32_t width, uint32_t height) : mWidth(width), mHeight(height) {}

    void SetUp() override;
    void TearDown() override;

    // The back buffer (or `surface`) as it is now; an empty image when it cannot be read.
    Image ReadBack(GfxSurface* surface = nullptr);
    // The back buffer against the PNG at `referencePath`.
    ::testing::AssertionResult MatchesReference(const std::string& referencePath, ImageTolerance tolerance = {});

    const uint32_t mWidth;
    const uint32_t mHeight;
    GfxRef<GLDevice> mDevice;
};

} // namespace velmora_test
