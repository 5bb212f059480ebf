#pragma once

#include "Platform/image/ImageFilter.h"
#include "Platform/image/SurfaceView.h"

// Copies rectangle `srcRect` of `src` into rectangle `dstRect` of `dst` (a null
// rectangle is the whole surface), converting between any two formats this
// layer converts and scaling with `filter`. Texels of `dst` outside the
// rectangle keep their values, also inside a compressed block the rectangle
// cuts. False, with nothing written, when a format is not convertible, a view
// has no memory, or a rectangle is empty or not inside its surface. The two
// surfaces must not share memory. Any thread.
bool LoadSurface(const SurfaceView& dst, const ImageRect* dstRect, const ConstSurfaceView& src,
                 const ImageRect* srcRect, ImageFilter filter);
