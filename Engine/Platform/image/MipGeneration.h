#pragma once

#include <cstdint>

#include "Platform/image/Image.h"
#include "Platform/image/SurfaceView.h"

// Fills levels `firstLevel` to the last of `image` from `source`, each level
// the box-filtered mean of the whole source (not of the level above it, so
// that a compressed format's error does not pile up down the chain). False
// when a format is not convertible or `firstLevel` is not a level of `image`.
bool FillMipLevels(Image& image, uint32_t firstLevel, const ConstSurfaceView& source);
