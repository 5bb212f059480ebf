/*
 * Copies a rectangle of one surface into a rectangle of another, converting format and size as
 * needed. LoadSurface checks its arguments, then tries three same-size routes from cheapest to
 * dearest: moving bytes, decoding blocks, converting rows. What none of them takes goes to
 * Resample, which filters each axis on its own from a FilterPlan, a list of source texels and
 * weights for each destination texel.
 */
#include "Platform/image/SurfaceLoad.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "Platform/image/FormatHelpers.h"
#include "Platform/image/texels/BlockCompression.h"
#include "Platform/image/texels/SurfaceRows.h"
#include "Platform/image/texels/TexelCodec.h"

namespace {

// Which source texels, with which weights, make each destination texel along
// one axis.
struct FilterPlan {
    struct Taps {
        uint32_t mFirst = 0;
        uint32_t mCount = 0;
        size_t mWeights = 0; // index of the first weight
    };
    std::vector<Taps> mTaps;
    // The weights of the whole plan in one array. Taps hold an index into it, not a pointer,
    // because the array moves as it grows.
    std::vector<float> mWeights;

    // Called once per destination texel, in order, so that mTaps[i] belongs to texel i. The start
    // index is taken before the insert; swapping the two lines would point it past the new
    // weights.
    void Add(uint32_t first, const std::vector<float>& weights)
    {
        mTaps.push_back({first, uint32_t(weights.size()), mWeights.size()});
        mWeights.insert(mWeights.end(), weights.begin(), weights.end());
    }
};

// Decided per axis: going from 256 x 64 to 128 x 128, the default filter uses box across and
// linear down.
ImageFilter ResolveFilter(ImageFilter filter, uint32_t sourceLength, uint32_t targetLength)
{
    if (filter != eImageFilterDefault)
        return filter;
    if (sourceLength == targetLength)
        return eImageFilterNone;
    return targetLength < sourceLength ? eImageFilterBox : eImageFilterLinear;
}

// Both lengths must be at least 1, which Contains ensures for the callers' rectangles; a source
// length of 0 would wrap `last`.
FilterPlan MakePlan(ImageFilter filter, uint32_t sourceLength, uint32_t targetLength)
{
    FilterPlan plan;
    const double scale = double(sourceLength) / double(targetLength);
    const uint32_t last = sourceLength - 1;
    std::vector<float> weights;
    for (uint32_t i = 0; i < targetLength; ++i) {
        weights.clear();
        switch (ResolveFilter(filter, sourceLength, targetLength)) {
        case eImageFilterDefault:
        case eImageFilterNone:
            // Past the end of the source the texel gets no taps, so nothing is read or added for
            // it.
            if (i < sourceLength)
                weights.push_back(1.0f);
            plan.Add(i, weights);
            break;
        case eImageFilterPoint: {
            // Samples at the destination texel's centre. From 4 texels to 2 the scale is 2, so
            // texel 0 takes source 1 and texel 1 takes source 3.
            uint32_t at = uint32_t((i + 0.5) * scale);
            plan.Add(at > last ? last : at, {1.0f});
            break;
        }
        case eImageFilterLinear: {
            // Measured between texel centres, hence the two halves. From 2 texels to 4, texel 1
            // lands at 0.25 and gets weights 0.75 and 0.25; texel 0 lands at -0.25 and is clamped
            // to the edge.
            double centre = (i + 0.5) * scale - 0.5;
            if (centre < 0.0)
                centre = 0.0;
            uint32_t first = uint32_t(centre);
            // The two-tap case reads first + 1, so at the last texel a single full weight is used
            // instead.
            if (first >= last) {
                plan.Add(last, {1.0f});
                break;
            }
            const float t = float(centre - first);
            plan.Add(first, {1.0f - t, t});
            break;
        }
        case eImageFilterBox: {
            // The span of source this texel covers, split by overlap. From 3 texels to 2, texel 0
            // spans 0 to 1.5 and takes source 0 by 2/3 and source 1 by 1/3, so the weights add up
            // to 1.
            const double begin = i * scale, end = (i + 1) * scale;
            uint32_t first = uint32_t(begin);
            uint32_t stop = uint32_t(std::ceil(end));
            // Rounding in `end` can push the ceiling one past the source; this and the next check
            // keep at least one texel, inside the source.
            if (stop > sourceLength)
                stop = sourceLength;
            if (first >= stop)
                first = stop - 1;
            for (uint32_t j = first; j < stop; ++j) {
                const double covered = std::fmin(end, j + 1.0) - std::fmax(begin, double(j));
                weights.push_back(float(covered / scale));
            }
            plan.Add(first, weights);
            break;
        }
        }
    }
    return plan;
}

// Empty rectangles are refused too, so the code after this check can count on sides of at least 1.
bool Contains(const ConstSurfaceView& surface, const ImageRect& rect)
{
    return rect.mLeft < rect.mRight && rect.mTop < rect.mBottom && rect.mRight <= surface.mWidth &&
           rect.mBottom <= surface.mHeight;
}

// A right or bottom side off the 4-texel grid is accepted only at the surface's own edge: on a
// 6-texel width, 6 passes and 5 does not.
bool IsBlockAligned(const ConstSurfaceView& surface, const ImageRect& rect)
{
    return rect.mLeft % 4 == 0 && rect.mTop % 4 == 0 && (rect.mRight % 4 == 0 || rect.mRight == surface.mWidth) &&
           (rect.mBottom % 4 == 0 || rect.mBottom == surface.mHeight);
}

// Same format, same size: the bytes move as they are.
bool CopyBytes(const SurfaceView& dst, const ImageRect& d, const ConstSurfaceView& src, const ImageRect& s)
{
    if (dst.mFormat != src.mFormat || d.Width() != s.Width() || d.Height() != s.Height())
        return false;
    if (IsBlockCompressed(src.mFormat)) {
        // Whole blocks only, and a partial edge block only onto an edge block.
        if (!IsBlockAligned(src, s) || !IsBlockAligned(dst, d) || (s.mRight % 4 != 0) != (d.mRight % 4 != 0) ||
            (s.mBottom % 4 != 0) != (d.mBottom % 4 != 0))
            return false;
        uint64_t rowBytes = 0;
        uint32_t rows = 0;
        GetSurfaceSize(s.Width(), s.Height(), src.mFormat, nullptr, &rowBytes, &rows);
        // For these formats mPitch spans one row of blocks, so offsets are counted in blocks: a
        // DXT5 rectangle starting at texel 8 begins 2 blocks, or 32 bytes, into the row.
        const size_t blockBytes = src.mFormat == eFormatDXT1 ? 8 : 16;
        for (uint32_t r = 0; r < rows; ++r) {
            std::memcpy(dst.mpData + (d.mTop / 4 + r) * dst.mPitch + d.mLeft / 4 * blockBytes,
                        src.mpData + (s.mTop / 4 + r) * src.mPitch + s.mLeft / 4 * blockBytes, size_t(rowBytes));
        }
        return true;
    }
    // Copied row by row because the two pitches may differ and the rectangle may be narrower than
    // the surface. memcpy needs the two areas not to overlap.
    const size_t texel = GetFormatBitsPerPixel(src.mFormat) / 8;
    for (uint32_t r = 0; r < s.Height(); ++r) {
        std::memcpy(dst.mpData + (d.mTop + r) * dst.mPitch + d.mLeft * texel,
                    src.mpData + (s.mTop + r) * src.mPitch + s.mLeft * texel, s.Width() * texel);
    }
    return true;
}

// Block-compressed to 8-bit colour, same size: each block decoded straight
// into the texels it covers.
bool DecodeBlocks(const SurfaceView& dst, const ImageRect& d, const ConstSurfaceView& src, const ImageRect& s)
{
    const bool quad = dst.mFormat == eFormatA8R8G8B8 || dst.mFormat == eFormatX8R8G8B8 ||
                      dst.mFormat == eFormatA8B8G8R8 || dst.mFormat == eFormatX8B8G8R8;
    if (!IsBlockCompressed(src.mFormat) || !quad || d.Width() != s.Width() || d.Height() != s.Height())
        return false;
    const bool redFirst = dst.mFormat == eFormatA8B8G8R8 || dst.mFormat == eFormatX8B8G8R8;
    const bool alpha = dst.mFormat == eFormatA8R8G8B8 || dst.mFormat == eFormatA8B8G8R8;
    const size_t blockBytes = BlockCompression::BlockBytes(src.mFormat);
    // Starts at the block holding the first row and visits each block the rectangle touches. Rows
    // 6 to 9 touch blocks 1 and 2; the checks below drop rows 4, 5, 10 and 11, and likewise the
    // padding of a partial edge block.
    for (uint32_t by = s.mTop / 4; by * 4 < s.mBottom; ++by) {
        const uint8_t* blockRow = src.mpData + by * src.mPitch;
        for (uint32_t bx = s.mLeft / 4; bx * 4 < s.mRight; ++bx) {
            uint8_t rgba[64];
            BlockCompression::DecodeBlock(src.mFormat, blockRow + bx * blockBytes, rgba);
            for (uint32_t r = 0; r < 4; ++r) {
                const uint32_t y = by * 4 + r;
                if (y < s.mTop || y >= s.mBottom)
                    continue;
                uint8_t* row = dst.mpData + (d.mTop + y - s.mTop) * dst.mPitch;
                for (uint32_t c = 0; c < 4; ++c) {
                    const uint32_t x = bx * 4 + c;
                    if (x < s.mLeft || x >= s.mRight)
                        continue;
                    const uint8_t* t = rgba + (r * 4 + c) * 4;
                    uint8_t* out = row + (d.mLeft + x - s.mLeft) * 4;
                    // The decoded block has red first, so red and blue trade places for the
                    // formats that store blue first.
                    out[0] = redFirst ? t[0] : t[2];
                    out[1] = t[1];
                    out[2] = redFirst ? t[2] : t[0];
                    // The X formats have no alpha, so their spare byte is filled as opaque.
                    out[3] = alpha ? t[3] : 0xff;
                }
            }
        }
    }
    return true;
}

// Plain formats, same size: one row conversion per row.
bool ConvertRows(const SurfaceView& dst, const ImageRect& d, const ConstSurfaceView& src, const ImageRect& s)
{
    // Blocks hold four rows at once, so a conversion that works on single rows cannot take them.
    if (IsBlockCompressed(dst.mFormat) || IsBlockCompressed(src.mFormat) || d.Width() != s.Width() ||
        d.Height() != s.Height())
        return false;
    const size_t srcTexel = GetFormatBitsPerPixel(src.mFormat) / 8;
    const size_t dstTexel = GetFormatBitsPerPixel(dst.mFormat) / 8;
    for (uint32_t r = 0; r < s.Height(); ++r) {
        TexelCodec::ConvertRow(src.mFormat, src.mpData + (s.mTop + r) * src.mPitch + s.mLeft * srcTexel, dst.mFormat,
                               dst.mpData + (d.mTop + r) * dst.mPitch + d.mLeft * dstTexel, s.Width());
    }
    return true;
}

// Any formats, any sizes: rows decoded a band at a time, filtered across, then
// down, and encoded as each destination row completes.
void Resample(const SurfaceView& dst, const ImageRect& d, const ConstSurfaceView& src, const ImageRect& s,
              ImageFilter filter)
{
    const FilterPlan across = MakePlan(filter, s.Width(), d.Width());
    const FilterPlan down = MakePlan(filter, s.Height(), d.Height());
    SurfaceRowReader reader(src, s.mLeft, s.Width());
    SurfaceRowWriter writer(dst, d, src.mFormat);
    const uint32_t width = d.Width();

    // Source rows filtered across, kept while a later destination row needs them.
    std::deque<std::vector<Color>> rows;
    // The source row, counted from s.mTop, that rows.front() holds. Row n of the rectangle is
    // therefore rows[n - firstKept].
    uint32_t firstKept = 0;
    std::vector<Color> out(width);
    for (const FilterPlan::Taps& taps : down.mTaps) {
        // Rows above the first tap can go because mFirst never decreases down a plan, so no later
        // row asks for them. A row shared by neighbouring destination rows is thus read and
        // filtered across only once.
        while (firstKept < taps.mFirst && !rows.empty()) {
            rows.pop_front();
            ++firstKept;
        }
        // Jumps over source rows that no tap uses: point filtering from 4 rows to 2 reads rows 1
        // and 3 and skips row 2.
        if (rows.empty())
            firstKept = taps.mFirst;
        while (firstKept + rows.size() < taps.mFirst + taps.mCount) {
            const Color* row = reader.Row(s.mTop + firstKept + uint32_t(rows.size()));
            std::vector<Color> filtered(width);
            for (uint32_t x = 0; x < width; ++x) {
                const FilterPlan::Taps& t = across.mTaps[x];
                Color sum;
                for (uint32_t k = 0; k < t.mCount; ++k) {
                    const float w = across.mWeights[t.mWeights + k];
                    // Taps count from the rectangle's left side, which matches the reader being
                    // opened at s.mLeft.
                    const Color& c = row[t.mFirst + k];
                    sum.r += w * c.r;
                    sum.g += w * c.g;
                    sum.b += w * c.b;
                    sum.a += w * c.a;
                }
                filtered[x] = sum;
            }
            rows.push_back(std::move(filtered));
        }
        for (uint32_t x = 0; x < width; ++x) {
            Color sum;
            for (uint32_t k = 0; k < taps.mCount; ++k) {
                const float w = down.mWeights[taps.mWeights + k];
                const Color& c = rows[taps.mFirst - firstKept + k][x];
                sum.r += w * c.r;
                sum.g += w * c.g;
                sum.b += w * c.b;
                sum.a += w * c.a;
            }
            out[x] = sum;
        }
        // Write takes no row number, so it must be called once for each destination row, from top
        // to bottom.
        writer.Write(out.data());
    }
}

} // namespace

// A null rectangle stands for the whole surface. False comes back before anything is written: for
// a null data pointer, a format that cannot be converted, or a rectangle that is empty or reaches
// outside its surface.
bool LoadSurface(const SurfaceView& dst, const ImageRect* dstRect, const ConstSurfaceView& src,
                 const ImageRect* srcRect, ImageFilter filter)
{
    if (!dst.mpData || !src.mpData || !TexelCodec::IsConvertibleFormat(dst.mFormat) ||
        !TexelCodec::IsConvertibleFormat(src.mFormat))
        return false;
    const ImageRect d = dstRect ? *dstRect : ImageRect{0, 0, dst.mWidth, dst.mHeight};
    const ImageRect s = srcRect ? *srcRect : ImageRect{0, 0, src.mWidth, src.mHeight};
    if (!Contains(dst, d) || !Contains(src, s))
        return false;
    // Each route returns false, with nothing written, when the case is not its own. CopyBytes
    // comes first so that matching compressed blocks move without being decoded and encoded again.
    // The filter is not consulted here, since at equal sizes each filter maps a texel onto itself.
    if (CopyBytes(dst, d, src, s) || DecodeBlocks(dst, d, src, s) || ConvertRows(dst, d, src, s))
        return true;
    Resample(dst, d, src, s, filter);
    return true;
}
