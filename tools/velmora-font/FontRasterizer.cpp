/*
 * Renders single-byte characters through FreeType into square texture pages and records where each
 * one lies. RasterizeFont sizes the face, derives one line height for all cells, then walks the
 * byte values in ascending order. For each, PagePacker reserves a cell and opens pages when
 * needed, and the glyph's coverage is then copied into that cell's alpha. The packer's cursor
 * always refers to the last page, so one packer must stay with one page vector from start to end.
 */
#include "FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

bool IsRasterized(int byte)
{
    return (byte >= 32 && byte <= 126) || (byte >= 160 && byte <= 255);
}

// Glyphs in rows, left to right, pages as they fill.
class PagePacker {
public:
    explicit PagePacker(uint32_t size) : mSize(size) {}

    // Fills the glyph's cell only on success. A cell larger than a page is refused before the
    // cursor moves.
    bool Place(uint32_t width, uint32_t height, RasterGlyph& glyph, std::vector<Image>& pages)
    {
        if (width > mSize || height > mSize)
            return false;
        // The test leaves out the gap, so a cell may end exactly at the page's edge. On a 256 page
        // with cells 20 wide, x runs 0, 21, ... 231; the next, 252 + 20 = 272, starts a new row.
        if (pages.empty() || mX + width > mSize) {
            mX = 0;
            mY += mRowHeight;
            mRowHeight = 0;
        }
        // Checked after the row wrap, because the wrap is what moves mY past the bottom.
        if (pages.empty() || mY + height > mSize) {
            pages.emplace_back();
            if (!pages.back().Allocate(eFormatA8R8G8B8, mSize, mSize, 1))
                return false;
            SurfaceView level = pages.back().GetLevel(0);
            // White everywhere, transparent: filtering at a cell's edge blends toward white.
            for (uint32_t y = 0; y < mSize; ++y)
                for (uint32_t x = 0; x < mSize; ++x) {
                    uint8_t* texel = level.mpData + y * level.mPitch + x * 4;
                    texel[0] = texel[1] = texel[2] = 255;
                    texel[3] = 0;
                }
            mX = mY = mRowHeight = 0;
        }
        glyph.mPage = int(pages.size()) - 1;
        glyph.mX = mX;
        glyph.mY = mY;
        glyph.mWidth = width;
        glyph.mHeight = height;
        // A texel between cells keeps one glyph's edge out of the next.
        mX += width + 1;
        mRowHeight = std::max(mRowHeight, height + 1);
        return true;
    }

private:
    uint32_t mSize;
    uint32_t mX = 0, mY = 0, mRowHeight = 0;
};

} // namespace

bool RasterizeFont(const std::string& path, const RasterOptions& options, RasterFont& out, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        error = "the font library does not start";
        return false;
    }
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        error = "\"" + path + "\" is not a font this tool reads";
    } else if (FT_Set_Pixel_Sizes(face, 0, options.mPixelSize)) {
        error = "\"" + path + "\" has no size " + std::to_string(options.mPixelSize);
    } else {
        out = RasterFont();
        out.mFamily = face->family_name ? face->family_name : "";
        // FreeType metrics are in 64ths of a pixel. Rounding outward keeps the whole line: 1220
        // gives 20, -300 gives -5, so the line is 25 high.
        const int ascender = int(std::ceil(double(face->size->metrics.ascender) / 64.0));
        const int descender = int(std::floor(double(face->size->metrics.descender) / 64.0));
        const uint32_t lineHeight = uint32_t(std::max(ascender - descender, 1));
        out.mLineHeight = float(lineHeight);
        // Sized once up front, so the reference to a record stays valid and skipped bytes keep
        // mbPresent false.
        out.mGlyphs.assign(256, RasterGlyph());
        PagePacker packer(options.mPageSize);
        ok = true;
        for (int byte = 0; byte < 256 && ok; ++byte) {
            if (!IsRasterized(byte))
                continue;
            if (FT_Load_Char(face, FT_ULong(byte), FT_LOAD_RENDER)) {
                continue;
            }
            const FT_GlyphSlot slot = face->glyph;
            // Rounds to the nearest pixel: 750 (11.72) gives 782 >> 6 = 12. The minimum of 1 keeps
            // a zero advance from making an empty cell.
            const uint32_t advance = uint32_t(std::max<long>((slot->advance.x + 32) >> 6, 1));
            RasterGlyph& glyph = out.mGlyphs[size_t(byte)];
            if (!packer.Place(advance, lineHeight, glyph, out.mPages)) {
                error = "a glyph of " + std::to_string(advance) + "x" + std::to_string(lineHeight) +
                        " pixels does not fit a page of " + std::to_string(options.mPageSize);
                ok = false;
                break;
            }
            glyph.mbPresent = true;
            glyph.mAdvance = float(advance);
            // Taken after Place, which may grow the vector and move its images.
            SurfaceView level = out.mPages[size_t(glyph.mPage)].GetLevel(0);
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top counts up from the baseline: with ascender 20 and bitmap_top 15 the
                // first row lands at y = 5. Rows and columns outside the cell are dropped, so they
                // cannot write into a neighbour.
                const int y = ascender - slot->bitmap_top + int(row);
                if (y < 0 || y >= int(lineHeight))
                    continue;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = slot->bitmap_left + int(column);
                    if (x < 0 || x >= int(advance))
                        continue;
                    const uint8_t coverage = bitmap.buffer[row * unsigned(std::abs(bitmap.pitch)) + column];
                    uint8_t* texel =
                        level.mpData + (glyph.mY + uint32_t(y)) * level.mPitch + (glyph.mX + uint32_t(x)) * 4;
                    texel[3] = std::max(texel[3], coverage);
                }
            }
        }
        if (ok && !out.mGlyphs[' '].mbPresent) {
            error = "\"" + path + "\" has no space";
            ok = false;
        }
        if (ok)
            out.mGlyphs[0] = out.mGlyphs[' '];
    }
    // The face goes first, since closing the library also frees the faces it still owns.
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
