#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/image/SurfaceFormat.h"

// Whether every texel of a level reads with alpha 1: true for formats without
// alpha and for 8-bit alpha formats whose every alpha byte is 255; false for
// every other format, which is not looked into.
bool AreTexelsOpaque(SurfaceFormat format, const uint8_t* bits, uint32_t width, uint32_t height, size_t pitch);
