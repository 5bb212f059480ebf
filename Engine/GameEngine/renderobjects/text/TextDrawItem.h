#pragma once

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "render/instances/RenderInstParameterBlock.h"

class Z6Texture;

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

// The values a text instance is drawn with, filed in its material slot and
// hashed so that equal instances sort together. The effect parameter blocks
// (matrices, material, textures) take these values once they exist.
class TextInstanceParameters : public RenderInstParameterBlock {
public:
    TextDrawItem mItem;
    const Z6Texture* mpTexture = nullptr;

    void ComputeHash();
};
