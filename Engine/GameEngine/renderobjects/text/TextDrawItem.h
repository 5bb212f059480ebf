#pragma once

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

// One render instance of a text: the background panel, or one texture page's
// glyphs of the shadow or the text pass. Positions are in the draw's frame
// (reference height, the screen's aspect); the world transform is the
// position, the identity rotation and the scale.
struct TextDrawItem {
    enum Kind : uint8_t { ePanel, eShadow, eText };

    Kind mKind = ePanel;
    // Texture page of the glyphs; -1 for the panel (the white texture).
    int mPage = -1;
    int mSequence = 0;
    Vector3 mPosition;
    Vector3 mScale{1.0f, 1.0f, 1.0f};
    Color mColor;
    // First index and triangle count of the draw.
    uint32_t mStartIndex = 0;
    uint32_t mTriangleCount = 0;
    // Sort depth: the anchor's view-space distance with world-space Z, else 0.
    float mDepth = 0.0f;
    // The orthographic projection of the frame.
    Matrix4 mProjection;
};
