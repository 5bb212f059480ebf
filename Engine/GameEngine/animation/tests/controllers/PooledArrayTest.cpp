/*
 * Checks an array of plain structs whose storage comes from the engine's block pools: element
 * order, growth, reuse after Clear, and the return of the block on destruction. The capacity
 * starts at the template argument, 4, and doubles whenever an element no longer fits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animation/controllers/PooledArray.h"
#include "core/memory/BlockPool.h"

namespace animation_test {
namespace {

struct Item {
    int mValue;
    float mWeight;
};

using Items = PooledArray<Item, 4>;

std::vector<int> Values(const Items& items)
{
    std::vector<int> values;
    for (const Item& item : items)
        values.push_back(item.mValue);
    return values;
}

TEST(PooledArrayTest, AddingKeepsTheOrderAndGrowsByTheCapacity)
{
    Items items;
    EXPECT_TRUE(items.IsEmpty());
    std::vector<int> expected;
    // Each row: the size reached, the capacity then (4, then by the capacity).
    const struct {
        int size;
        int capacity;
    } kRows[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {100, 128}};
    int added = 0;
    // The array carries over from row to row. Sizes 4 and 8 just fill the block and 5, 9 and 17
    // force the next one; on the way to 100 it passes 64 and ends at 128.
    for (const auto& row : kRows) {
        while (added < row.size) {
            ASSERT_TRUE(items.Add(Item{added, 0.5f * float(added)}));
            expected.push_back(added++);
        }
        EXPECT_EQ(items.GetSize(), row.size);
        EXPECT_EQ(items.GetCapacity(), row.capacity) << "at " << row.size;
        EXPECT_EQ(Values(items), expected) << "at " << row.size;
    }
    // Element 99 was added with weight 0.5 * 99, so the second field survived every growth too.
    EXPECT_EQ(items[99].mWeight, 49.5f);
    items.Clear();
    EXPECT_TRUE(items.IsEmpty());
    // Clear drops the elements but keeps the block.
    EXPECT_EQ(items.GetCapacity(), 128);
    ASSERT_TRUE(items.Add(Item{7, 1.0f}));
    EXPECT_EQ(Values(items), std::vector<int>{7});
}

TEST(PooledArrayTest, StorageComesFromTheSizeClassPoolAndGoesBackToIt)
{
    BlockPool* pool = BlockPool::GetPoolForSize(4 * sizeof(Item));
    ASSERT_NE(pool, nullptr);
    // Other users may hold blocks of this pool, so only the difference counts.
    const size_t used = pool->GetUsedBytes();
    {
        Items items;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(items.Add(Item{i, 1.0f}));
        // Three elements share one block, sized for four.
        EXPECT_EQ(pool->GetUsedBytes(), used + pool->GetBlockSize());
    }
    EXPECT_EQ(pool->GetUsedBytes(), used);
}

} // namespace
} // namespace animation_test
