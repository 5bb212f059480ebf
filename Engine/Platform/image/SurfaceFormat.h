/*
 * Defines one number space for formats: small decimal codes for plain, depth and buffer formats,
 * and codes made of four characters for the rest. MakeFourCC builds the second kind, and the
 * assertions below it tie character codes to the enumerators' literals at compile time.
 * IsBlockCompressed picks out the formats stored as 4 x 4 blocks, whose rows must be counted in
 * blocks.
 */
#pragma once

#include <cstdint>

// Surface and buffer format codes. The numbers are stored in texture files
// and in the render-target kind table, so they keep the values those files
// were written with; every layer (images, devices, the renderer) speaks these.
enum SurfaceFormat : int32_t {
    // Has to stay 0: CreateImageFromDds tests a requested format as true or false to decide
    // whether the file's own is used.
    eFormatUnknown = 0,

    eFormatR8G8B8 = 20,
    // Channels are named from the highest bits down, so on a little-endian machine the bytes run
    // blue, green, red, alpha; eFormatA8B8G8R8 starts with red.
    eFormatA8R8G8B8 = 21,
    eFormatX8R8G8B8 = 22,
    eFormatR5G6B5 = 23,
    eFormatX1R5G5B5 = 24,
    eFormatA1R5G5B5 = 25,
    eFormatA4R4G4B4 = 26,
    eFormatR3G3B2 = 27,
    eFormatA8 = 28,
    eFormatA8R3G3B2 = 29,
    eFormatX4R4G4B4 = 30,
    eFormatA2B10G10R10 = 31,
    eFormatA8B8G8R8 = 32,
    eFormatX8B8G8R8 = 33,
    eFormatG16R16 = 34,
    eFormatA2R10G10B10 = 35,
    eFormatA16B16G16R16 = 36,
    eFormatA8P8 = 40,
    eFormatP8 = 41,
    eFormatL8 = 50,
    eFormatA8L8 = 51,
    eFormatA4L4 = 52,
    eFormatV8U8 = 60,
    eFormatL6V5U5 = 61,
    eFormatX8L8V8U8 = 62,
    eFormatQ8W8V8U8 = 63,
    eFormatV16U16 = 64,
    eFormatA2W10V10U10 = 67,

    eFormatD16Lockable = 70,
    eFormatD32 = 71,
    eFormatD15S1 = 73,
    eFormatD24S8 = 75,
    eFormatD24X8 = 77,
    eFormatD24X4S4 = 79,
    eFormatD16 = 80,
    eFormatL16 = 81,
    eFormatD32FLockable = 82,
    eFormatD24FS8 = 83,
    eFormatD32Lockable = 84,
    eFormatS8Lockable = 85,

    eFormatVertexData = 100,
    eFormatIndex16 = 101,
    eFormatIndex32 = 102,

    eFormatQ16W16V16U16 = 110,
    eFormatR16F = 111,
    eFormatG16R16F = 112,
    eFormatA16B16G16R16F = 113,
    eFormatR32F = 114,
    eFormatG32R32F = 115,
    eFormatA32B32G32R32F = 116,
    eFormatCxV8U8 = 117,

    // Four-character codes, first character in the lowest byte.
    eFormatDXT1 = 0x31545844,
    eFormatDXT2 = 0x32545844,
    eFormatDXT3 = 0x33545844,
    eFormatDXT4 = 0x34545844,
    eFormatDXT5 = 0x35545844,
    eFormatUYVY = 0x59565955,
    eFormatYUY2 = 0x32595559,
    eFormatR8G8_B8G8 = 0x47424752,
    eFormatG8R8_G8B8 = 0x42475247,
    eFormatMulti2ARGB8 = 0x3154454D,
    eFormatYV12 = 0x32315659,
    eFormatIA44 = 0x34344149,
    eFormatAI44 = 0x34344941,
};

// Each character passes through uint8_t so that one above 127 is not sign-extended over its
// neighbours. 'D', 'X', 'T', '1' are 0x44, 0x58, 0x54 and 0x31, giving 0x31545844.
constexpr int32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

static_assert(MakeFourCC('D', 'X', 'T', '1') == eFormatDXT1);
static_assert(MakeFourCC('D', 'X', 'T', '5') == eFormatDXT5);
static_assert(MakeFourCC('Y', 'U', 'Y', '2') == eFormatYUY2);
static_assert(MakeFourCC('U', 'Y', 'V', 'Y') == eFormatUYVY);
static_assert(MakeFourCC('R', 'G', 'B', 'G') == eFormatR8G8_B8G8);
static_assert(MakeFourCC('G', 'R', 'G', 'B') == eFormatG8R8_G8B8);
static_assert(MakeFourCC('M', 'E', 'T', '1') == eFormatMulti2ARGB8);
static_assert(MakeFourCC('Y', 'V', '1', '2') == eFormatYV12);
static_assert(MakeFourCC('I', 'A', '4', '4') == eFormatIA44);
static_assert(MakeFourCC('A', 'I', '4', '4') == eFormatAI44);

// The packed and planar video codes give false here, although they too are four-character codes.
constexpr bool IsBlockCompressed(SurfaceFormat format)
{
    return format == eFormatDXT1 || format == eFormatDXT2 || format == eFormatDXT3 || format == eFormatDXT4 ||
           format == eFormatDXT5;
}
