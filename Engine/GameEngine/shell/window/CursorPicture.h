#pragma once

#include "core/math/Color.h"
#include "resource/HandleBase.h"

// One game cursor as the play mode hands it to the renderer to draw
// (RenderSeam::RenderCursor): its device position in client pixels, the
// drawn square's side in pixels, the image's offset (x right, y up), its
// tint, and its texture (a `Handle<Z6Texture>`; empty when it has none) with
// the primary cursor's to fall back on when its own does not load.
struct CursorPicture {
    int mX = 0;
    int mY = 0;
    float mSize = 0.0f;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    Color mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    HandleBase mTexture;
    HandleBase mPrimaryTexture;
};
