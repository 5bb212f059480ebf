/*
 * Translates between the bytes of a DDS file and one surface view per level. Reading goes through
 * ReadLayout, which checks the header and places each level by its offset; Read then adds those
 * offsets to the data pointer, so no texels are copied. Writing checks the whole chain and its
 * total size before it allocates, then packs rows and levels without gaps, the layout ReadLayout
 * assumes. FormatOf and PixelFormatOf are the two directions of the format translation and have to
 * change together.
 */
#include "Platform/image/dds/DdsFile.h"

#include <cstring>

#include "Platform/image/dds/DdsMaskLayouts.h"
#include "Platform/image/FormatHelpers.h"

namespace DdsFile {

SurfaceFormat FormatOf(const DdsPixelFormat& pf)
{
    // The general match goes first, so the two fallbacks below see only records it does not know.
    // The test after it relies on eFormatUnknown being 0.
    SurfaceFormat format = PixelFormatFromMasks(pf.mFlags, pf.mFourCC, pf.mBitCount, pf.mRedMask, pf.mGreenMask,
                                                pf.mBlueMask, pf.mAlphaMask);
    if (format)
        return format;
    // All four masks must match exactly: this is the record PixelFormatOf writes for Q8W8V8U8,
    // which has no row in the mask table.
    if ((pf.mFlags & kDdsPixelBumpDuDv) && pf.mBitCount == 32 && pf.mRedMask == 0xff && pf.mGreenMask == 0xff00 &&
        pf.mBlueMask == 0xff0000 && pf.mAlphaMask == 0xff000000)
        return eFormatQ8W8V8U8;
    // A plain format's own code: how formats without masks are written.
    if ((pf.mFlags & kDdsPixelFourCC) && pf.mFourCC < 256 && GetFormatBitsPerPixel(SurfaceFormat(pf.mFourCC)) != 0)
        return SurfaceFormat(pf.mFourCC);
    return eFormatUnknown;
}

bool PixelFormatOf(SurfaceFormat format, DdsPixelFormat& pf)
{
    // Starting from the defaults sets mSize to 32 and leaves 0 in each field a branch does not
    // fill. The caller's old record is lost even when the result is false.
    pf = DdsPixelFormat{};
    if (const DdsMaskLayout* layout = FindDdsMaskLayout(format)) {
        pf.mFlags = layout->mWriteFlags;
        pf.mBitCount = layout->mBits;
        pf.mRedMask = layout->mRed;
        pf.mGreenMask = layout->mGreen;
        pf.mBlueMask = layout->mBlue;
        pf.mAlphaMask = layout->mAlpha;
        return true;
    }
    switch (format) {
    case eFormatA8:
        pf.mFlags = kDdsPixelAlpha;
        pf.mBitCount = 8;
        pf.mAlphaMask = 0xff;
        return true;
    case eFormatQ8W8V8U8:
        pf.mFlags = kDdsPixelBumpDuDv;
        pf.mBitCount = 32;
        pf.mRedMask = 0xff;
        pf.mGreenMask = 0xff00;
        pf.mBlueMask = 0xff0000;
        pf.mAlphaMask = 0xff000000;
        return true;
    default: break;
    }
    // Block formats are named by their four-character codes, which do not fit below 256, so they
    // need a test of their own. The other half is the condition FormatOf applies when it reads a
    // plain code back.
    if (IsBlockCompressed(format) || (uint32_t(format) < 256 && GetFormatBitsPerPixel(format) != 0)) {
        pf.mFlags = kDdsPixelFourCC;
        pf.mFourCC = uint32_t(format);
        return true;
    }
    return false;
}

// The checks form one else-if chain: the first that fails gives the reason, and each relies on
// those before it. Fields are looked at only once the header has been read, and the sides are
// known to be within limits before the full chain is computed from them.
bool ReadLayout(const uint8_t* head, size_t headSize, uint64_t imageSize, Layout& layout, const char** reason)
{
    const char* why = nullptr;
    layout = Layout{};
    DdsHeader& header = layout.mHeader;
    if (headSize < kDdsDataOffset || imageSize < kDdsDataOffset)
        why = "it is shorter than a DDS header";
    else if (!header.Read(head, headSize))
        why = "it does not start with \"DDS \"";
    else if (header.mSize != kDdsHeaderSize)
        why = "its header size is not 124";
    else if ((header.mCaps2 & (kDdsCaps2CubeMap | kDdsCaps2Volume)) ||
             ((header.mFlags & kDdsDepth) && header.mDepth > 1))
        why = "it is a cube map or a volume, not a 2D texture";
    else if (!(layout.mFormat = FormatOf(header.mPixelFormat)))
        why = "its pixel format is not one the engine reads";
    else if (header.mWidth == 0 || header.mHeight == 0)
        why = "its width or height is 0";
    else if (header.mWidth > Image::kMaxSide || header.mHeight > Image::kMaxSide)
        why = "its width or height is above 16384";
    else if (header.mMipMapCount > Image::kMaxLevels)
        why = "it has more than 16 mip levels";
    else if (header.mMipMapCount > GetFullMipLevelCount(header.mWidth, header.mHeight))
        why = "it has more mip levels than its size allows";
    if (!why) {
        layout.mWidth = header.mWidth;
        layout.mHeight = header.mHeight;
        // A stored count of 0 stands for the top level alone.
        layout.mLevelCount = header.mMipMapCount ? header.mMipMapCount : 1;
        uint64_t at = kDdsDataOffset;
        // Levels follow each other without padding. An 8 x 8 DXT1 image with 2 levels has level 0
        // at 128 with 32 bytes and level 1 at 160 with 8, so it needs 168 bytes.
        for (uint32_t i = 0; i < layout.mLevelCount; ++i) {
            const uint32_t width = GetMipLevelSide(header.mWidth, i), height = GetMipLevelSide(header.mHeight, i);
            uint64_t bytes = 0, pitch = 0;
            GetSurfaceSize(width, height, layout.mFormat, &bytes, &pitch, nullptr);
            // The subtraction cannot wrap: at starts at 128, which imageSize was checked to reach,
            // and grows only by sizes that passed this test.
            if (bytes > imageSize - at) {
                why = "its levels need more bytes than it holds";
                break;
            }
            layout.mLevelOffset[i] = at;
            layout.mLevelBytes[i] = bytes;
            layout.mLevelRowBytes[i] = pitch;
            at += bytes;
            layout.mDataSize += bytes;
        }
    }
    if (why) {
        if (reason)
            *reason = why;
        // Some fields and levels may be filled by now, so a failure clears them all. On success
        // the reason is left untouched.
        layout = Layout{};
        return false;
    }
    return true;
}

bool Read(const uint8_t* data, size_t size, Contents& contents, const char** reason)
{
    contents = Contents{};
    Layout layout;
    if (!ReadLayout(data, size, size, layout, reason))
        return false;
    contents.mHeader = layout.mHeader;
    contents.mFormat = layout.mFormat;
    contents.mWidth = layout.mWidth;
    contents.mHeight = layout.mHeight;
    contents.mLevelCount = layout.mLevelCount;
    // The cast loses nothing, since the levels were found to fit in size, itself a size_t.
    contents.mDataSize = size_t(layout.mDataSize);
    // Rows in the file are packed, so the row size serves as the pitch.
    for (uint32_t i = 0; i < layout.mLevelCount; ++i)
        contents.mLevels[i] = {layout.mFormat, GetMipLevelSide(layout.mWidth, i), GetMipLevelSide(layout.mHeight, i),
                               data + layout.mLevelOffset[i], size_t(layout.mLevelRowBytes[i])};
    return true;
}

bool Write(const ConstSurfaceView* levels, uint32_t levelCount, std::vector<uint8_t>& out)
{
    // Clearing first leaves out empty on every failing return. It also means that the levels must
    // not point into out's own memory.
    out.clear();
    if (levelCount == 0 || levelCount > Image::kMaxLevels || !levels[0].mpData)
        return false;
    const ConstSurfaceView& top = levels[0];
    DdsHeader header;
    if (!PixelFormatOf(top.mFormat, header.mPixelFormat) || top.mWidth == 0 || top.mHeight == 0 ||
        top.mWidth > Image::kMaxSide || top.mHeight > Image::kMaxSide ||
        levelCount > GetFullMipLevelCount(top.mWidth, top.mHeight))
        return false;
    uint64_t total = kDdsDataOffset;
    // A reader works out every level's size from the top one, so a level of another size or format
    // would shift all that follow it. The pitch may be larger than a packed row but not smaller.
    for (uint32_t i = 0; i < levelCount; ++i) {
        const ConstSurfaceView& level = levels[i];
        uint64_t bytes = 0, rowBytes = 0;
        GetSurfaceSize(level.mWidth, level.mHeight, level.mFormat, &bytes, &rowBytes, nullptr);
        if (!level.mpData || level.mFormat != top.mFormat || level.mWidth != GetMipLevelSide(top.mWidth, i) ||
            level.mHeight != GetMipLevelSide(top.mHeight, i) || level.mPitch < rowBytes)
            return false;
        total += bytes;
    }
    // The limit applies to the level bytes; the header's 128 come on top.
    if (total > Image::kMaxBytes + kDdsDataOffset)
        return false;

    const bool compressed = IsBlockCompressed(top.mFormat);
    uint64_t topBytes = 0, topPitch = 0;
    GetSurfaceSize(top.mWidth, top.mHeight, top.mFormat, &topBytes, &topPitch, nullptr);
    header.mFlags = kDdsCaps | kDdsHeight | kDdsWidth | kDdsPixelFormat | (compressed ? kDdsLinearSize : kDdsPitch) |
                    (levelCount > 1 ? kDdsMipMapCount : 0);
    header.mWidth = top.mWidth;
    header.mHeight = top.mHeight;
    // Block formats store the size of the whole top level, others that of one row: 32 for 8 x 8
    // DXT1, 20 for 5 x 3 A8R8G8B8. ReadLayout computes its own sizes and does not use this field.
    header.mPitchOrLinearSize = uint32_t(compressed ? topBytes : topPitch);
    header.mMipMapCount = levelCount;
    header.mCaps = kDdsCapsTexture | (levelCount > 1 ? kDdsCapsComplex | kDdsCapsMipMap : 0);

    out.resize(size_t(total));
    header.Write(out.data());
    uint8_t* at = out.data() + kDdsDataOffset;
    for (uint32_t i = 0; i < levelCount; ++i) {
        const ConstSurfaceView& level = levels[i];
        uint64_t rowBytes = 0;
        uint32_t rows = 0;
        GetSurfaceSize(level.mWidth, level.mHeight, level.mFormat, nullptr, &rowBytes, &rows);
        // Copying row by row drops the source's padding: 20-byte rows kept 32 bytes apart in
        // memory end up 20 apart in the file. For block formats, rows counts rows of blocks. The
        // pointer runs on from one level into the next.
        for (uint32_t r = 0; r < rows; ++r, at += rowBytes)
            std::memcpy(at, level.mpData + size_t(r) * level.mPitch, size_t(rowBytes));
    }
    return true;
}

bool Write(const Image& image, std::vector<uint8_t>& out)
{
    ConstSurfaceView levels[Image::kMaxLevels];
    const uint32_t count = image.GetLevelCount();
    // The array has room for kMaxLevels views, so the count is checked before the loop. The other
    // overload is not reached on this path, so out is cleared here.
    if (count == 0 || count > Image::kMaxLevels) {
        out.clear();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        levels[i] = image.GetLevel(i);
    return Write(levels, count, out);
}

} // namespace DdsFile
