#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Rect.h"
#include "core/text/String.h"
#include "render/textures/Z6Texture.h"

class MetaClassDescription;

// A bitmap font, the resource of ".font" files: one glyph record per byte
// value and the texture pages that hold the glyph images, held by value. The
// file is the default member-wise serialization of a Font. Main thread only.
class Font {
public:
    struct GlyphInfo {
        int32_t mTexturePage = 0;
        // u from left to right, v from top to bottom of the glyph's image.
        TRect<float> mGlyph;
        // Font units: the advance (and the quad's width) and the quad's height.
        float mWidth = -1.0f;
        float mHeight = -1.0f;

        static const char* GetMetaTypeName() { return "Font::GlyphInfo"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // The record of the character's unsigned byte value; record 0 when that
    // record has no image (right == left) or does not exist. A font without
    // record 0 answers an empty record (no width, height or page), so such
    // bytes take no room and draw nothing.
    const GlyphInfo& GetGlyph(char c) const;

    // Memory the cache record counts: the object, its glyph records and its pages.
    uint32_t GetMemorySize() const;
    // The pages' device memory.
    uint32_t GetVramSize() const;

    static const char* GetMetaTypeName() { return "Font"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    bool mbFiltered = false;
    float mHeight = 0.0f;
    float mWiiScale = 1.0f;
    float mFontScale = 1.0f;
    DCArray<GlyphInfo> mGlyphInfo;
    DCArray<Z6Texture> mTexturePages;
};
