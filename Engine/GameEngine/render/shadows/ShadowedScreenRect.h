#pragma once

#include "Platform/gfx/GfxResourceDesc.h"

struct BoundingBox;
class Matrix4;

// Where a shadow-buffer draw can change the picture. Its program leaves a
// pixel as it was (multiplies it by 1) wherever the pixel falls outside every
// map it reads, so only the part of the receiver's box inside some map's
// square can darken anything. The box is in the draw's own (object) space;
// `objectToMaps` take that space into each map's projection and
// `objectToClip` into the viewport's clip space (row vectors, as the
// effects set them).
struct ShadowedScreenRect {
    enum Kind {
        // No pixel can change: the draw can be left out.
        eNothing,
        // Not worked out (a map with a perspective, a box reaching behind the
        // eye, a box that is no box): the whole viewport.
        eWhole,
        // Pixels outside `mRect` (viewport pixels, left/top inclusive,
        // right/bottom exclusive) cannot change.
        eRect,
    };
    Kind mKind = eWhole;
    GfxRect mRect;

    static ShadowedScreenRect Find(const BoundingBox& box, const Matrix4& objectToClip, const Matrix4* objectToMaps,
                                   int mapCount, const GfxViewport& viewport);
};
