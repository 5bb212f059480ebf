/*
 * Checks which formats GetGfxFormatLayout can describe and the block size it reports for each,
 * from a table of cases, then how row sizes round up to whole blocks.
 */
#include <gtest/gtest.h>

#include "Platform/gfx/GfxFormatLayout.h"

namespace {

TEST(GfxFormatLayoutTest, DevicesStoreEachFormatInBlocksOfItsSize)
{
    struct Case {
        SurfaceFormat mFormat;
        bool mbStored;
        uint32_t mBlockWidth, mBlockHeight, mBlockBytes;
    };
    const Case cases[] = {
        {eFormatA8R8G8B8, true, 1, 1, 4}, {eFormatR8G8B8, true, 1, 1, 3},   {eFormatL8, true, 1, 1, 1},
        {eFormatA8P8, true, 1, 1, 2},     {eFormatD24S8, true, 1, 1, 4},    {eFormatA32B32G32R32F, true, 1, 1, 16},
        {eFormatDXT1, true, 4, 4, 8},     {eFormatDXT5, true, 4, 4, 16},    {eFormatYUY2, true, 2, 1, 4},
        {eFormatYV12, false, 0, 0, 0},    {eFormatIndex16, false, 0, 0, 0}, {eFormatUnknown, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mFormat));
        GfxFormatLayout layout;
        // Refused formats are compared no further, so the zeros in their table rows are never
        // used.
        ASSERT_EQ(GetGfxFormatLayout(c.mFormat, layout), c.mbStored);
        if (!c.mbStored)
            continue;
        EXPECT_EQ(layout.mBlockWidth, c.mBlockWidth);
        EXPECT_EQ(layout.mBlockHeight, c.mBlockHeight);
        EXPECT_EQ(layout.mBlockBytes, c.mBlockBytes);
    }
    // With 4x4 blocks of 8 bytes, a width of 6 needs two blocks, or 16 bytes, and a height of 5
    // needs two rows.
    GfxFormatLayout dxt;
    GetGfxFormatLayout(eFormatDXT1, dxt);
    // A partial block takes a whole one.
    EXPECT_EQ(dxt.RowBytes(6), 16u);
    EXPECT_EQ(dxt.RowCount(5), 2u);
}

} // namespace
