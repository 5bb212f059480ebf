/*
 * Reads and writes spans of a surface as rows of Color, holding at most four decoded rows at a
 * time. Reading rounds the row down to its band and decodes only when that band is not the cached
 * one. Writing adapts the channels in the caller's buffer, then encodes a plain row at once or
 * gathers rows until a row of blocks is complete or the rectangle ends. The writer's destructor
 * encodes what is still gathered, so the surface memory must outlive the writer.
 */
#include "Platform/image/texels/SurfaceRows.h"

#include <algorithm>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/texels/BlockCompression.h"
#include "Platform/image/texels/TexelCodec.h"

namespace {

size_t TexelBytes(SurfaceFormat format)
{
    return GetFormatBitsPerPixel(format) / 8;
}

} // namespace

SurfaceRowReader::SurfaceRowReader(const ConstSurfaceView& surface, uint32_t left, uint32_t width)
    : mSurface(surface), mLeft(left), mWidth(width), mBand(size_t(width) * 4)
{
}

const Color* SurfaceRowReader::Row(uint32_t y)
{
    // Clears the low two bits: row 10 gives top 8, and the pointer returned is two rows into the
    // band.
    const uint32_t top = y & ~3u;
    // mBandTop starts as UINT32_MAX, which is no multiple of 4, so the first call decodes.
    if (top != mBandTop)
        DecodeBand(top);
    return mBand.data() + size_t(y - top) * mWidth;
}

void SurfaceRowReader::DecodeBand(uint32_t top)
{
    mBandTop = top;
    // The last band may be short: a height of 10 leaves 2 rows at top 8. The subtraction is
    // unsigned and needs top below the height.
    const uint32_t rows = mSurface.mHeight - top < 4 ? mSurface.mHeight - top : 4;
    if (!IsBlockCompressed(mSurface.mFormat)) {
        const size_t bytes = TexelBytes(mSurface.mFormat);
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* src = mSurface.mpData + size_t(top + r) * mSurface.mPitch + size_t(mLeft) * bytes;
            TexelCodec::DecodeRow(mSurface.mFormat, src, mWidth, mBand.data() + size_t(r) * mWidth);
        }
        return;
    }
    const size_t blockBytes = BlockCompression::BlockBytes(mSurface.mFormat);
    // For block formats the pitch spans a row of blocks, hence the division by 4.
    const uint8_t* blockRow = mSurface.mpData + size_t(top / 4) * mSurface.mPitch;
    const uint32_t right = mLeft + mWidth;
    // Starts at the block that holds mLeft and may run past the right edge: columns 5 to 10 decode
    // blocks 1 and 2, and the test below drops columns 4 and 11.
    for (uint32_t bx = mLeft / 4; bx * 4 < right; ++bx) {
        uint8_t rgba[64];
        BlockCompression::DecodeBlock(mSurface.mFormat, blockRow + bx * blockBytes, rgba);
        for (uint32_t r = 0; r < rows; ++r) {
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t x = bx * 4 + c;
                if (x < mLeft || x >= right)
                    continue;
                const uint8_t* t = rgba + (r * 4 + c) * 4;
                mBand[size_t(r) * mWidth + (x - mLeft)] = {
                    t[0] * TexelCodec::kByteToUnit, t[1] * TexelCodec::kByteToUnit, t[2] * TexelCodec::kByteToUnit,
                    t[3] * TexelCodec::kByteToUnit};
            }
        }
    }
}

SurfaceRowWriter::SurfaceRowWriter(const SurfaceView& surface, const ImageRect& rect, SurfaceFormat sourceFormat)
    : mSurface(surface), mRect(rect), mSourceFormat(sourceFormat), mNextRow(rect.mTop)
{
    // An empty band is what tells Write to encode rows directly.
    if (IsBlockCompressed(surface.mFormat))
        mBand.resize(size_t(rect.Width()) * 4);
}

SurfaceRowWriter::~SurfaceRowWriter()
{
    // Rows written but not yet encoded: the writer was left before the bottom.
    if (mbBandPending)
        EncodeBlockRow();
}

void SurfaceRowWriter::Write(Color* row)
{
    if (mNextRow >= mRect.mBottom)
        return;
    const uint32_t width = mRect.Width();
    TexelCodec::AdaptChannels(mSourceFormat, mSurface.mFormat, row, width);
    if (mBand.empty()) {
        uint8_t* dst =
            mSurface.mpData + size_t(mNextRow) * mSurface.mPitch + size_t(mRect.mLeft) * TexelBytes(mSurface.mFormat);
        TexelCodec::EncodeRow(mSurface.mFormat, row, width, dst);
        ++mNextRow;
        return;
    }
    // The slot follows the surface's block grid, not the rectangle: with mTop at 6 the first row
    // goes to slot 2.
    std::copy(row, row + width, mBand.begin() + size_t(mNextRow & 3) * width);
    ++mNextRow;
    mbBandPending = true;
    // mNextRow has already advanced, so a multiple of 4 means a block row just ended. Rows 6 to 12
    // are encoded after 7, 11 and 12.
    if ((mNextRow & 3) == 0 || mNextRow == mRect.mBottom)
        EncodeBlockRow();
}

// Encodes the row of blocks that holds the rows written last. A block that the
// rectangle covers only in part keeps its other texels: it is decoded first.
void SurfaceRowWriter::EncodeBlockRow()
{
    const uint32_t last = mNextRow - 1;
    const uint32_t top = last & ~3u;
    const size_t blockBytes = BlockCompression::BlockBytes(mSurface.mFormat);
    uint8_t* blockRow = mSurface.mpData + size_t(top / 4) * mSurface.mPitch;
    const uint32_t width = mRect.Width();
    for (uint32_t bx = mRect.mLeft / 4; bx * 4 < mRect.mRight; ++bx) {
        uint8_t* block = blockRow + bx * blockBytes;
        uint8_t rgba[64] = {};
        uint32_t mask = 0;
        bool partial = false;
        for (uint32_t r = 0; r < 4; ++r) {
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t x = bx * 4 + c, y = top + r;
                if (x >= mSurface.mWidth || y >= mSurface.mHeight)
                    continue;
                // Marks the texels inside the surface: at a width of 6, block 1 marks only columns
                // 4 and 5.
                mask |= 1u << (r * 4 + c);
                // The test against last matters when the destructor encodes a band whose lower
                // rows never came.
                const bool written =
                    x >= mRect.mLeft && x < mRect.mRight && y >= mRect.mTop && y < mRect.mBottom && y <= last;
                partial |= !written;
            }
        }
        if (partial)
            BlockCompression::DecodeBlock(mSurface.mFormat, block, rgba);
        for (uint32_t r = 0; r < 4; ++r) {
            const uint32_t y = top + r;
            if (y < mRect.mTop || y >= mRect.mBottom || y > last)
                continue;
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t x = bx * 4 + c;
                if (x < mRect.mLeft || x >= mRect.mRight)
                    continue;
                const Color& t = mBand[size_t(y & 3) * width + (x - mRect.mLeft)];
                uint8_t* out = rgba + (r * 4 + c) * 4;
                out[0] = TexelCodec::UnitToByte(t.r);
                out[1] = TexelCodec::UnitToByte(t.g);
                out[2] = TexelCodec::UnitToByte(t.b);
                out[3] = TexelCodec::UnitToByte(t.a);
            }
        }
        BlockCompression::EncodeBlock(mSurface.mFormat, rgba, mask, block);
    }
    mbBandPending = false;
}
