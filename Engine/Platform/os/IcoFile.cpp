/*
 * Turns the bytes of a Windows icon into RGBA pixels in two passes over the same data.
 * ReadDirectory checks the header and the range of each entry, and Inspect marks the entries whose
 * bitmap can be decoded. DecodeImage then works out the layout again from the bytes, since an
 * Entry carries no palette or stride, and converts the rows. Both passes get their bounds from
 * ReadBitmapLayout, so the pixel loops test nothing further except the palette index.
 * DecodeLargestImage chains the two passes.
 */
#include "Platform/os/IcoFile.h"

#include <cstring>

namespace IcoFile {

namespace {

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr uint16_t kIconType = 1;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kMaxPaletteCount = 256;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a top byte of 128 or more shifted by 24 would
    // not fit a signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t I32(const uint8_t* p)
{
    return int32_t(U32(p));
}

// Where the parts of one bitmap image lie, relative to its first byte; only
// made when every part fits in the image's bytes.
struct BitmapLayout {
    int mWidth = 0;
    int mHeight = 0;
    int mBitCount = 0;
    size_t mPalette = 0;
    size_t mPaletteCount = 0;
    size_t mPixels = 0;
    size_t mPixelStride = 0;
    size_t mMask = 0;
    size_t mMaskStride = 0;
    // False is accepted only for 32-bit images; DecodeImage then has no mask row to read.
    bool mbHasMask = false;
};

bool ReadBitmapLayout(const uint8_t* p, size_t size, BitmapLayout& out)
{
    if (size < kBitmapInfoHeaderSize)
        return false;
    const size_t headerSize = U32(p);
    const int32_t width = I32(p + 4);
    // The height counts the colour rows and the mask rows.
    const int32_t doubleHeight = I32(p + 8);
    const int bitCount = U16(p + 14);
    const uint32_t compression = U32(p + 16);
    const uint32_t colorsUsed = U32(p + 32);
    if (headerSize < kBitmapInfoHeaderSize || headerSize > size || compression != kUncompressed)
        return false;
    // A negative height, which in a bitmap marks rows stored from the top, is refused here, so
    // DecodeImage can take the bottom row as first. The upper limits keep the size sums below
    // small.
    if (width < 1 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // At 24 and 32 bits the palette gives no colours, but its entries still lie before the pixels
    // and have to be skipped.
    size_t paletteCount = colorsUsed;
    if (bitCount <= 8) {
        // At 4 bits full is 16: a count of 0 stands for all 16 colours, 10 gives a palette of ten,
        // and 17 is refused.
        const uint32_t full = 1u << bitCount;
        if (colorsUsed > full)
            return false;
        paletteCount = colorsUsed ? colorsUsed : full;
    } else if (colorsUsed > kMaxPaletteCount) {
        return false;
    }
    out.mWidth = width;
    out.mHeight = doubleHeight / 2;
    out.mBitCount = bitCount;
    out.mPalette = headerSize;
    out.mPaletteCount = paletteCount;
    out.mPixels = headerSize + paletteCount * 4;
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // gives 8 units, so the stride is 32 bytes.
    out.mPixelStride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
    out.mMask = out.mPixels + out.mPixelStride * size_t(out.mHeight);
    out.mMaskStride = (size_t(width) + 31) / 32 * 4;
    // Has to come before the mask test, where size - out.mMask would wrap if the mask began past
    // the end.
    if (out.mPixels > size || out.mMask > size)
        return false;
    out.mbHasMask = out.mMaskStride * size_t(out.mHeight) <= size - out.mMask;
    // Only colours with an alpha channel can go without a mask.
    return out.mbHasMask || bitCount == 32;
}

void Inspect(const uint8_t* p, size_t size, Entry& entry)
{
    // A PNG entry keeps zero sizes and mbDecodable false, so it stays in the list but both decode
    // functions pass it over.
    if (size >= sizeof(kPngSignature) && std::memcmp(p, kPngSignature, sizeof(kPngSignature)) == 0) {
        entry.mbPng = true;
        return;
    }
    BitmapLayout layout;
    if (!ReadBitmapLayout(p, size, layout))
        return;
    entry.mWidth = layout.mWidth;
    entry.mHeight = layout.mHeight;
    entry.mBitCount = layout.mBitCount;
    entry.mbDecodable = true;
}

// Bits are stored from the most significant bit of each byte.
unsigned Bits(const uint8_t* row, int x, int bitCount)
{
    // Works for 1, 4 and 8 bits, where a pixel never crosses a byte. With 4 bits, x = 2 starts at
    // bit 8 and takes the high half of byte 1 (shift 4); x = 3 takes its low half (shift 0).
    const size_t bit = size_t(x) * size_t(bitCount);
    const unsigned byte = row[bit / 8];
    const unsigned shift = 8 - unsigned(bit % 8) - unsigned(bitCount);
    return (byte >> shift) & ((1u << bitCount) - 1);
}

} // namespace

bool ReadDirectory(const uint8_t* data, size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    if (!data || size < kDirectoryHeaderSize || size > kMaxFileSize)
        return false;
    const size_t count = U16(data + 4);
    if (U16(data) != 0 || U16(data + 2) != kIconType || count == 0)
        return false;
    // Image data may not overlap the directory: with two entries it ends at 6 + 2 * 16 = 38, the
    // lowest offset accepted below.
    const size_t directoryEnd = kDirectoryHeaderSize + count * kDirectoryEntrySize;
    if (directoryEnd > size)
        return false;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = data + kDirectoryHeaderSize + i * kDirectoryEntrySize;
        Entry& entry = entries[i];
        entry.mSize = U32(record + 8);
        entry.mOffset = U32(record + 12);
        // The offset is compared with size first, so that size - entry.mOffset cannot wrap.
        if (entry.mSize == 0 || entry.mOffset < directoryEnd || entry.mOffset > size ||
            entry.mSize > size - entry.mOffset) {
            entries.clear();
            return false;
        }
        Inspect(data + entry.mOffset, entry.mSize, entry);
    }
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, const Entry& entry, Image& image)
{
    image = Image();
    if (!data || !entry.mbDecodable || entry.mOffset > size || entry.mSize > size - entry.mOffset)
        return false;
    const uint8_t* base = data + entry.mOffset;
    BitmapLayout layout;
    if (!ReadBitmapLayout(base, entry.mSize, layout))
        return false;
    const int width = layout.mWidth;
    const int height = layout.mHeight;
    image.mWidth = width;
    image.mHeight = height;
    image.mPixels.resize(size_t(width) * size_t(height) * 4);

    // A 32-bit image whose alpha is 0 everywhere is an old one: its mask says
    // what is transparent.
    bool useAlpha = false;
    // One non-zero alpha byte settles the question for the whole image, and both loops stop there.
    if (layout.mBitCount == 32)
        for (int y = 0; y < height && !useAlpha; ++y)
            for (int x = 0; x < width && !useAlpha; ++x)
                useAlpha = base[layout.mPixels + size_t(y) * layout.mPixelStride + size_t(x) * 4 + 3] != 0;

    const uint8_t* palette = base + layout.mPalette;
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom.
        const size_t storedRow = size_t(height - 1 - y);
        // With a height of 16, output row 0 comes from stored row 15.
        const uint8_t* row = base + layout.mPixels + storedRow * layout.mPixelStride;
        const uint8_t* maskRow = layout.mbHasMask ? base + layout.mMask + storedRow * layout.mMaskStride : nullptr;
        uint8_t* out = image.mPixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            uint8_t blue = 0, green = 0, red = 0, alpha = 255;
            if (layout.mBitCount <= 8) {
                const unsigned index = Bits(row, x, layout.mBitCount);
                // An index past the palette shows black.
                if (index < layout.mPaletteCount) {
                    // A palette entry takes four bytes, blue first; the fourth is not read.
                    blue = palette[index * 4];
                    green = palette[index * 4 + 1];
                    red = palette[index * 4 + 2];
                }
            } else {
                const uint8_t* pixel = row + size_t(x) * size_t(layout.mBitCount / 8);
                blue = pixel[0];
                green = pixel[1];
                red = pixel[2];
                if (useAlpha)
                    alpha = pixel[3];
            }
            // A set mask bit clears only the alpha and leaves the colour. A 32-bit image with
            // neither alpha nor mask comes out fully opaque.
            if (!useAlpha && maskRow && Bits(maskRow, x, 1))
                alpha = 0;
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            out[3] = alpha;
        }
    }
    return true;
}

bool DecodeLargestImage(const uint8_t* data, size_t size, Image& image)
{
    image = Image();
    std::vector<Entry> entries;
    if (!ReadDirectory(data, size, entries))
        return false;
    const Entry* best = nullptr;
    for (const Entry& entry : entries) {
        if (!entry.mbDecodable)
            continue;
        // Sides are at most 256, so the area is at most 65536 and fits an int.
        const int area = entry.mWidth * entry.mHeight;
        const int bestArea = best ? best->mWidth * best->mHeight : 0;
        // A 32x32 image at 8 bits (1024 pixels) beats a 16x16 one at 32 bits (256). Strict
        // comparisons keep the earlier entry on a full tie.
        if (!best || area > bestArea || (area == bestArea && entry.mBitCount > best->mBitCount))
            best = &entry;
    }
    return best && DecodeImage(data, size, *best, image);
}

} // namespace IcoFile
