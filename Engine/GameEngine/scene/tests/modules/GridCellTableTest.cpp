#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "scene/modules/GridCellTable.h"

namespace scene_test {
namespace {

// Random inserts and erases against an ordered map, over key sets that
// crowd the table differently: every lookup and the count agree after each
// change, while the table grows, wraps its runs round the end and shrinks.
TEST(GridCellTableTest, AgreesWithAMapThroughGrowthAndRemoval)
{
    struct Case {
        const char* mName;
        uint64_t mKeys; // keys drawn from [0, mKeys) times mStride
        uint64_t mStride;
        int mChanges;
    };
    const Case cases[] = {
        {"neighbouring cells", 300, 1, 4000},
        {"cells a row apart", 300, uint64_t(1) << 21, 4000},
        {"cells a layer apart, beyond 32 bits", 300, uint64_t(1) << 42, 4000},
        {"few cells, filled and emptied often", 5, 7, 2000},
    };
    for (const Case& c : cases) {
        std::mt19937_64 random(c.mKeys);
        GridCellTable table;
        std::map<uint64_t, int32_t> reference;
        for (int i = 0; i < c.mChanges; ++i) {
            const uint64_t key = random() % c.mKeys * c.mStride;
            // Mostly fills for the first half, mostly removals after.
            const bool fill = random() % 100 < (i < c.mChanges / 2 ? 70u : 25u);
            if (fill) {
                int32_t& head = table.Insert(key);
                EXPECT_EQ(head, reference.count(key) ? reference[key] : -1) << c.mName;
                head = int32_t(i);
                reference[key] = int32_t(i);
            } else {
                table.Erase(key);
                reference.erase(key);
            }
            ASSERT_EQ(table.GetCount(), reference.size()) << c.mName << ", change " << i;
            for (uint64_t probe = 0; probe < c.mKeys; ++probe) {
                auto it = reference.find(probe * c.mStride);
                const int32_t expected = it == reference.end() ? -1 : it->second;
                ASSERT_EQ(table.Find(probe * c.mStride), expected) << c.mName << ", change " << i;
            }
        }
        int visited = 0;
        table.ForEach([&](int32_t) { ++visited; });
        EXPECT_EQ(size_t(visited), reference.size()) << c.mName;
    }
}

TEST(GridCellTableTest, AnEmptyTableFindsNothingAndErasesNothing)
{
    GridCellTable table;
    EXPECT_EQ(table.Find(0), -1);
    EXPECT_EQ(table.FindHead(0), nullptr);
    table.Erase(0);
    EXPECT_TRUE(table.IsEmpty());
    table.Insert(5) = 9;
    table.Erase(6);
    EXPECT_EQ(table.GetCount(), 1u);
    ASSERT_NE(table.FindHead(5), nullptr);
    EXPECT_EQ(*table.FindHead(5), 9);
}

} // namespace
} // namespace scene_test
