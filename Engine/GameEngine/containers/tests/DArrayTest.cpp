/*
 * Pins down how DArray grows, copies, assigns and swaps, and that it returns its memory to the
 * tracked heap, with a short check of the fixed-size SArray. Capacities and storage addresses are
 * compared as well as contents, because block reuse is part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/DArray.h"
#include "containers/SArray.h"
#include "core/memory/Heap.h"

namespace {

std::vector<int> Contents(const DArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

} // namespace

TEST(DArrayTest, AddGrowsFromEightByDoubling)
{
    DArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 17; ++i) {
        a.Add(i);
        capacities.push_back(a.mCapacity);
    }
    // Entry i is the capacity after i + 1 adds: the eighth add still fits in 8, the ninth moves to
    // 16 and the seventeenth to 32.
    EXPECT_EQ(capacities.front(), 8);
    EXPECT_EQ(capacities[7], 8);
    EXPECT_EQ(capacities[8], 16);
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(a.mSize, 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(DArrayTest, CopyAndAssignmentCapacities)
{
    DArray<int> withBlock;
    withBlock.SetCapacity(8);
    // The source is empty but has a block for 8, and the copy gets a block of its own with that
    // capacity.
    DArray<int> copy(withBlock);
    EXPECT_EQ(copy.mSize, 0);
    EXPECT_EQ(copy.mCapacity, 8);
    EXPECT_NE(copy.mpStorage, nullptr);
    EXPECT_NE(copy.mpStorage, withBlock.mpStorage);
    int* block = copy.mpStorage;
    copy.Add(1);
    EXPECT_EQ(copy.mpStorage, block);

    DArray<int> noBlock;
    noBlock = withBlock;
    EXPECT_EQ(noBlock.mCapacity, 8);
    EXPECT_NE(noBlock.mpStorage, nullptr);

    DArray<int> three;
    three.SetCapacity(8);
    for (int v : {1, 2, 3})
        three.Add(v);
    DArray<int> big;
    big.SetCapacity(16);
    int* bigBlock = big.mpStorage;
    // Three elements fit in the 16 already there, so the block stays and the source's capacity of
    // 8 is not taken over.
    big = three;
    EXPECT_EQ(big.mCapacity, 16);
    EXPECT_EQ(big.mpStorage, bigBlock);
    EXPECT_EQ(Contents(big), (std::vector<int>{1, 2, 3}));

    // Assigning through a reference gives both sides the same address, and the contents must
    // survive.
    DArray<int>& alias = big;
    big = alias;
    EXPECT_EQ(Contents(big), (std::vector<int>{1, 2, 3}));
}

TEST(DArrayTest, SwapElements)
{
    DArray<int> a;
    for (int v : {1, 2, 3})
        a.Add(v);
    EXPECT_TRUE(a.SwapElements(0, 2));
    EXPECT_EQ(Contents(a), (std::vector<int>{3, 2, 1}));
    // With three elements index 3 is the first one out of range; a refused swap changes nothing.
    EXPECT_FALSE(a.SwapElements(0, 3));
    EXPECT_FALSE(a.SwapElements(-1, 0));
    EXPECT_EQ(Contents(a), (std::vector<int>{3, 2, 1}));
}

TEST(DArrayTest, HeapReturnsToBaseline)
{
    int64_t before = Heap::GetAllocatedBytes();
    {
        DArray<int> a;
        for (int i = 0; i < 100; ++i)
            a.Add(i);
        DArray<int> b(a);
        a = b;
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(SArrayTest, DefaultsToZeroAndCopiesElements)
{
    SArray<int, 3> a;
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[2], 0);
    a[1] = 7;
    SArray<int, 3> b = a;
    EXPECT_EQ(b[1], 7);
    EXPECT_TRUE(a == b);
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_EQ((SArray<float, 13>::GetSize()), 13);
}
