/*
 * Checks how CheckTextureRequirements rewrites a wanted size, level count and format, through
 * pointers, to what a TextureCaps allows. One test runs a table of requests against a size limit,
 * the other replaces the format check to see which substitute is chosen.
 */
#include <gtest/gtest.h>

#include "Platform/image/SurfaceFormatName.h"
#include "Platform/image/TextureRequirements.h"

TEST(TextureRequirementsTest, SizesLevelsAndFormatsAreBroughtWithinTheCaps)
{
    struct Case {
        uint32_t width, height, levels;
        SurfaceFormat format;
        uint32_t expectWidth, expectHeight, expectLevels;
        SurfaceFormat expectFormat;
    };
    // Zeros and an unknown format get defaults: 256x256, A8R8G8B8 and the full nine levels. Too
    // many levels are cut to the full chain, so 64x16 asked with 20 gets 7.
    const Case cases[] = {
        {0, 0, 0, eFormatUnknown, 256, 256, 9, eFormatA8R8G8B8},
        {4096, 100, 1, eFormatDXT1, 2048, 100, 1, eFormatDXT1},    // each side on its own
        {8192, 8192, 0, eFormatDXT5, 2048, 2048, 12, eFormatDXT5}, // full chain of the new size
        {64, 16, 20, eFormatL8, 64, 16, 7, eFormatL8},
        {64, 16, 3, eFormatA8R8G8B8, 64, 16, 3, eFormatA8R8G8B8},
        {4, 4, 0, eFormatP8, 4, 4, 3, eFormatX8R8G8B8}, // not convertible: the nearest colour format
    };
    TextureCaps caps;
    caps.mMaxWidth = caps.mMaxHeight = 2048;
    for (const Case& c : cases) {
        // Copies, because the call overwrites its arguments and the table is const.
        uint32_t width = c.width, height = c.height, levels = c.levels;
        SurfaceFormat format = c.format;
        EXPECT_TRUE(CheckTextureRequirements(&width, &height, &levels, &format, caps));
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
        EXPECT_EQ(levels, c.expectLevels);
        EXPECT_EQ(format, c.expectFormat) << GetSurfaceFormatName(format);
    }
    uint32_t width = 5000;
    // A null pointer leaves that value out of the check, so a width can be checked alone.
    EXPECT_TRUE(CheckTextureRequirements(&width, nullptr, nullptr, nullptr, caps));
    EXPECT_EQ(width, 2048u);
}

TEST(TextureRequirementsTest, AMissingFormatFallsToTheNearestOfItsKind)
{
    const SurfaceFormat present[] = {eFormatA8R8G8B8, eFormatX8R8G8B8, eFormatA8L8, eFormatQ8W8V8U8,
                                     eFormatA16B16G16R16F};
    TextureCaps caps;
    // Holds `present` by reference, so the array has to outlive every use of `caps`.
    caps.mIsFormatSupported = [&present](SurfaceFormat f) {
        for (SurfaceFormat p : present)
            if (p == f)
                return true;
        return false;
    };
    // Alpha decides much of this: DXT5 has it and gets A8R8G8B8, while L8 has none and gets
    // X8R8G8B8 although A8L8 is present.
    const std::pair<SurfaceFormat, SurfaceFormat> cases[] = {
        {eFormatDXT5, eFormatA8R8G8B8},      {eFormatDXT1, eFormatX8R8G8B8},
        {eFormatR8G8B8, eFormatX8R8G8B8},    {eFormatA8, eFormatA8L8},
        {eFormatL8, eFormatX8R8G8B8},        {eFormatV8U8, eFormatQ8W8V8U8},
        {eFormatR16F, eFormatA16B16G16R16F}, {eFormatA8L8, eFormatA8L8},
        {eFormatA4R4G4B4, eFormatA8R8G8B8},
    };
    for (const auto& [asked, given] : cases) {
        SurfaceFormat format = asked;
        EXPECT_TRUE(CheckTextureRequirements(nullptr, nullptr, nullptr, &format, caps)) << GetSurfaceFormatName(asked);
        EXPECT_EQ(format, given) << GetSurfaceFormatName(asked);
    }
    // V8U8 holds signed values, and with only a colour format left the call fails instead of
    // changing to another kind.
    caps.mIsFormatSupported = [](SurfaceFormat f) { return f == eFormatA8R8G8B8; };
    SurfaceFormat bump = eFormatV8U8;
    EXPECT_FALSE(CheckTextureRequirements(nullptr, nullptr, nullptr, &bump, caps));
}
