#pragma once

#include <cstddef>
#include <cstdint>

// The DDS file header: the magic "DDS ", then 124 bytes of little-endian words
// with the 32-byte pixel-format record inside. Reading and writing go through
// explicit byte order, never a cast of the file's bytes.

constexpr uint32_t kDdsMagic = 0x20534444; // "DDS " read as a little-endian word
constexpr size_t kDdsHeaderSize = 124;
constexpr size_t kDdsPixelFormatSize = 32;
// The magic and the header: where the level data starts.
constexpr size_t kDdsDataOffset = 4 + kDdsHeaderSize;

// Header flags.
constexpr uint32_t kDdsCaps = 0x1;
constexpr uint32_t kDdsHeight = 0x2;
constexpr uint32_t kDdsWidth = 0x4;
constexpr uint32_t kDdsPitch = 0x8;
constexpr uint32_t kDdsPixelFormat = 0x1000;
constexpr uint32_t kDdsMipMapCount = 0x20000;
constexpr uint32_t kDdsLinearSize = 0x80000;
constexpr uint32_t kDdsDepth = 0x800000;

// Pixel-format flags.
constexpr uint32_t kDdsPixelAlphaPixels = 0x1;
constexpr uint32_t kDdsPixelAlpha = 0x2;
constexpr uint32_t kDdsPixelFourCC = 0x4;
constexpr uint32_t kDdsPixelRgb = 0x40;
constexpr uint32_t kDdsPixelLuminance = 0x20000;
constexpr uint32_t kDdsPixelBumpLuminance = 0x40000;
constexpr uint32_t kDdsPixelBumpDuDv = 0x80000;

// Caps words.
constexpr uint32_t kDdsCapsComplex = 0x8;
constexpr uint32_t kDdsCapsTexture = 0x1000;
constexpr uint32_t kDdsCapsMipMap = 0x400000;
constexpr uint32_t kDdsCaps2CubeMap = 0x200;
constexpr uint32_t kDdsCaps2Volume = 0x200000;

struct DdsPixelFormat {
    uint32_t mSize = kDdsPixelFormatSize;
    uint32_t mFlags = 0;
    uint32_t mFourCC = 0;
    uint32_t mBitCount = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    uint32_t mAlphaMask = 0;
};

struct DdsHeader {
    uint32_t mSize = kDdsHeaderSize;
    uint32_t mFlags = 0;
    uint32_t mHeight = 0;
    uint32_t mWidth = 0;
    uint32_t mPitchOrLinearSize = 0;
    uint32_t mDepth = 0;
    uint32_t mMipMapCount = 0;
    uint32_t mReserved1[11] = {};
    DdsPixelFormat mPixelFormat;
    uint32_t mCaps = 0;
    uint32_t mCaps2 = 0;
    uint32_t mCaps3 = 0;
    uint32_t mCaps4 = 0;
    uint32_t mReserved2 = 0;

    // Fills the header from the first kDdsDataOffset bytes of `data`; false when
    // there are fewer bytes or the magic is not "DDS ". The fields are taken as
    // they are: whether they make sense is the reader's business.
    bool Read(const uint8_t* data, size_t size);
    // Writes the magic and the header: kDdsDataOffset bytes.
    void Write(uint8_t* out) const;
};
