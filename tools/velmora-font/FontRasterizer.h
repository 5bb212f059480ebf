#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/image/Image.h"

// What one byte value of a font becomes: a cell of its page holding the
// glyph's image, one advance wide and one line high, in pixels.
struct RasterGlyph {
    bool mbPresent = false;
    int mPage = 0;
    uint32_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    float mAdvance = 0.0f;
};

struct RasterFont {
    std::string mFamily;
    float mLineHeight = 0.0f;
    std::vector<RasterGlyph> mGlyphs; // 256, by byte value
    std::vector<Image> mPages;        // A8R8G8B8, white with the coverage in alpha
};

struct RasterOptions {
    uint32_t mPixelSize = 24;
    uint32_t mPageSize = 256;
};

// Rasterizes the printable bytes (32..126 and 160..255, read as Latin-1) of a
// TrueType font. Record 0 takes the space's cell, so bytes the font lacks
// draw as blanks. False, with the reason, when the font cannot be read or a
// glyph cannot fit a page.
bool RasterizeFont(const std::string& path, const RasterOptions& options, RasterFont& out, std::string& error);
