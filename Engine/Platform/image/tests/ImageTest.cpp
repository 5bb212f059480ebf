/*
 * Checks how Image::Allocate sizes and packs a chain of levels, and which requests it refuses.
 */
#include <gtest/gtest.h>

#include "Platform/image/Image.h"

TEST(ImageTest, LevelsArePackedOneAfterAnother)
{
    Image image;
    ASSERT_TRUE(image.Allocate(eFormatDXT1, 10, 5, 0));
    ASSERT_EQ(image.GetLevelCount(), 4u); // 10x5, 5x2, 2x1, 1x1
    // 10x5 texels take 3x2 blocks of 8 bytes.
    EXPECT_EQ(image.GetLevelSize(0), 3u * 2 * 8);
    EXPECT_EQ(image.GetLevelSize(1), 2u * 1 * 8);
    // A 1x1 level still takes a whole block.
    EXPECT_EQ(image.GetLevelSize(3), 8u);
    EXPECT_EQ(image.GetLevel(1).mpData, image.GetLevel(0).mpData + 48);
    EXPECT_EQ(image.GetLevel(1).mWidth, 5u);
    EXPECT_EQ(image.GetLevel(1).mHeight, 2u);
    // The pitch is that of a row of blocks: 2 * 8 bytes.
    EXPECT_EQ(image.GetLevel(1).mPitch, 16u);
    EXPECT_EQ(image.GetBytes().size(), 48u + 16 + 8 + 8);
}

TEST(ImageTest, ImagesBeyondTheLimitsAreRefusedBeforeAllocating)
{
    Image image;
    EXPECT_FALSE(image.Allocate(eFormatA8R8G8B8, 0, 4, 1));
    EXPECT_FALSE(image.Allocate(eFormatA8R8G8B8, 16385, 4, 1));
    EXPECT_FALSE(image.Allocate(eFormatA8R8G8B8, 4, 4, 4)); // a 4x4 chain has 3 levels
    EXPECT_FALSE(image.Allocate(eFormatMulti2ARGB8, 4, 4, 1));
    EXPECT_FALSE(image.Allocate(eFormatUnknown, 4, 4, 1));
    // 4 GiB of texels.
    EXPECT_FALSE(image.Allocate(eFormatA32B32G32R32F, 16384, 16384, 1));
    EXPECT_TRUE(image.IsEmpty());
    // 16384 is 2 to the 14th, hence 15 levels. The image now holds something, so the refusal that
    // follows has contents to clear.
    ASSERT_TRUE(image.Allocate(eFormatL8, 16384, 1, 0));
    EXPECT_EQ(image.GetLevelCount(), 15u);
    EXPECT_FALSE(image.Allocate(eFormatL8, 0, 0, 0));
    EXPECT_TRUE(image.IsEmpty()); // a refused allocation leaves nothing behind
}
