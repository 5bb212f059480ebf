/*
 * Checks that FillMipLevels converts a source into level 0 and averages it down the chain.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/image/Image.h"
#include "Platform/image/MipGeneration.h"

TEST(MipGenerationTest, EveryLevelIsTheMeanOfTheSourceBeneathIt)
{
    Image source;
    ASSERT_TRUE(source.Allocate(eFormatL8, 4, 2, 1));
    std::memcpy(source.GetLevel(0).mpData, "\x00\x08\x10\x18\x20\x28\x30\x38", 8);
    Image chain;
    ASSERT_TRUE(chain.Allocate(eFormatA8R8G8B8, 4, 2, 0));
    ASSERT_TRUE(FillMipLevels(chain, 0, source.GetLevel(0)));
    ASSERT_EQ(chain.GetLevelCount(), 3u);
    EXPECT_EQ(chain.GetLevel(0).mpData[4 * 3 + 1], 0x18);
    EXPECT_EQ(chain.GetLevel(1).mpData[0], 0x14); // (0 + 8 + 32 + 40) / 4
    EXPECT_EQ(chain.GetLevel(1).mpData[4], 0x24);
    // (0x14 + 0x24) / 2 = 0x1c, also the mean of all eight source texels.
    EXPECT_EQ(chain.GetLevel(2).mpData[0], 0x1c);
    EXPECT_EQ(chain.GetLevel(2).mpData[3], 0xff);
    // The chain's last level is 2, so starting at 3 is refused.
    EXPECT_FALSE(FillMipLevels(chain, 3, source.GetLevel(0)));
}
