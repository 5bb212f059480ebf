/*
 * Verifies that a standard-library allocator takes single objects from shared block pools chosen
 * by size, and arrays or objects above 768 bytes from the tracked heap. The tests snapshot pool
 * usage and the heap byte count, run an operation and compare, first through direct allocate and
 * deallocate calls and then through maps, sets, lists and a deque. The pools are shared, so usage
 * is judged against a baseline and not as an absolute value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/memory/PoolForSize.h"
#include "core/memory/StdAllocator.h"

namespace {

// A type of N bytes with no alignment needs, to aim at a chosen size class.
template <size_t N>
using Bytes = std::array<char, N>;

// Used bytes of every size-class pool, to see which ones an operation touched.
std::vector<size_t> PoolUsage()
{
    std::vector<size_t> used;
    // One entry per size class in ascending order. GrownPool compares snapshots position by
    // position, so the order must stay the same for both.
    for (size_t size : {8, 12, 16, 24, 40, 56, 96, 192, 384, 768})
        used.push_back(BlockPool::GetPoolForSize(size)->GetUsedBytes());
    return used;
}

// Index of the one size-class pool whose usage grew between two snapshots.
int GrownPool(const std::vector<size_t>& before, const std::vector<size_t>& after)
{
    // Stays -1 when no pool changed, and -2 is returned when more than one did. The test is for
    // any difference, so a pool that shrank is reported too.
    int grown = -1;
    for (size_t i = 0; i < before.size(); ++i) {
        if (after[i] != before[i]) {
            if (grown >= 0)
                return -2;
            grown = static_cast<int>(i);
        }
    }
    return grown;
}

TEST(PoolForSizeTest, SharesOnePoolPerSize)
{
    // Sizes round up to the next class: 4 shares the 8-byte pool, 20 the 24-byte one and 280 the
    // 384-byte one. 769 is past the largest class and has no pool.
    EXPECT_EQ(PoolForSize<4>::Get(), BlockPool::GetPoolForSize(8));
    EXPECT_EQ(PoolForSize<8>::Get(), BlockPool::GetPoolForSize(8));
    EXPECT_STREQ(PoolForSize<20>::Get()->GetName(), "Block24");
    EXPECT_STREQ(PoolForSize<24>::Get()->GetName(), "Block24");
    EXPECT_STREQ(PoolForSize<280>::Get()->GetName(), "Block384");
    EXPECT_STREQ(PoolForSize<768>::Get()->GetName(), "Block768");
    EXPECT_EQ(PoolForSize<769>::Get(), nullptr);
    EXPECT_EQ(PoolForSize<20>::Get(), PoolForSize<20>::Get());
}

TEST(StdAllocatorTest, SingleObjectsComeFromTheirSizeClass)
{
    // The lambdas capture nothing, so they convert to plain function pointers and rows for
    // different element types fit in one array.
    struct Row {
        const char* pool;
        void* (*alloc)();
        void (*release)(void*);
    };
    const Row rows[] = {
        {"Block8", [] { return static_cast<void*>(StdAllocator<int32_t>().allocate(1)); },
         [](void* p) { StdAllocator<int32_t>().deallocate(static_cast<int32_t*>(p), 1); }},
        {"Block8", [] { return static_cast<void*>(StdAllocator<int64_t>().allocate(1)); },
         [](void* p) { StdAllocator<int64_t>().deallocate(static_cast<int64_t*>(p), 1); }},
        {"Block12", [] { return static_cast<void*>(StdAllocator<Bytes<12>>().allocate(1)); },
         [](void* p) { StdAllocator<Bytes<12>>().deallocate(static_cast<Bytes<12>*>(p), 1); }},
        {"Block40", [] { return static_cast<void*>(StdAllocator<Bytes<28>>().allocate(1)); },
         [](void* p) { StdAllocator<Bytes<28>>().deallocate(static_cast<Bytes<28>*>(p), 1); }},
        {"Block384", [] { return static_cast<void*>(StdAllocator<Bytes<280>>().allocate(1)); },
         [](void* p) { StdAllocator<Bytes<280>>().deallocate(static_cast<Bytes<280>*>(p), 1); }},
    };
    for (const Row& row : rows) {
        BlockPool* pool = nullptr;
        // Looks the pool up by name, so the expected pool is stated in the row and not derived
        // from the object's size.
        for (size_t size : {8, 12, 16, 24, 40, 56, 96, 192, 384, 768}) {
            if (std::string(BlockPool::GetPoolForSize(size)->GetName()) == row.pool)
                pool = BlockPool::GetPoolForSize(size);
        }
        ASSERT_NE(pool, nullptr);
        const size_t before = pool->GetUsedBytes();
        const int64_t heapBefore = Heap::GetAllocatedBytes();
        void* p = row.alloc();
        // Usage grows by the pool's block size, not the object's: a 28-byte object costs 40 bytes.
        // The heap count must not move, so taking a block does not draw on the heap.
        EXPECT_EQ(pool->GetUsedBytes(), before + pool->GetBlockSize()) << row.pool;
        EXPECT_EQ(Heap::GetAllocatedBytes(), heapBefore) << row.pool;
        row.release(p);
        EXPECT_EQ(pool->GetUsedBytes(), before) << row.pool;
    }
}

TEST(StdAllocatorTest, SeveralObjectsNeverTouchAPool)
{
    const std::vector<size_t> pools = PoolUsage();
    const int64_t heapBefore = Heap::GetAllocatedBytes();
    StdAllocator<int32_t> allocator;
    // The count decides, not the byte size. Pass the same count to deallocate, since it has no
    // other hint of where the memory came from.
    int32_t* two = allocator.allocate(2); // 8 bytes would fit "Block8"
    EXPECT_GT(Heap::GetAllocatedBytes(), heapBefore);
    EXPECT_EQ(PoolUsage(), pools);
    allocator.deallocate(two, 2);
    int32_t* none = allocator.allocate(0);
    allocator.deallocate(none, 0);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heapBefore);
    EXPECT_EQ(PoolUsage(), pools);
}

TEST(StdAllocatorTest, NullReleaseDoesNothing)
{
    const std::vector<size_t> pools = PoolUsage();
    const int64_t heapBefore = Heap::GetAllocatedBytes();
    StdAllocator<double> allocator;
    // Count 1 belongs to the pools and the larger counts to the heap, so null is tried on both
    // release paths.
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(1000)})
        allocator.deallocate(nullptr, count);
    EXPECT_EQ(Heap::GetAllocatedBytes(), heapBefore);
    EXPECT_EQ(PoolUsage(), pools);
}

TEST(StdAllocatorTest, OversizedAndOverflowingRequestsThrow)
{
    StdAllocator<Bytes<1000>> big;
    Bytes<1000>* p = big.allocate(1); // larger than every size class: the heap
    ASSERT_NE(p, nullptr);
    EXPECT_GE(Heap::GetBlockSize(p), 1000u);
    big.deallocate(p, 1);

    StdAllocator<int64_t> allocator;
    // SIZE_MAX / 4 objects of 8 bytes overflow size_t, which must be caught before the product is
    // used. The next request is 2^63 bytes: it fits in size_t but cannot be served, so it fails as
    // an ordinary lack of memory.
    EXPECT_THROW(allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
    EXPECT_THROW(allocator.allocate(size_t(1) << 60), std::bad_alloc);
}

TEST(StdAllocatorTest, MaxSizeIs32BitCountOverObjectSize)
{
    EXPECT_EQ(StdAllocator<char>().max_size(), 0xFFFFFFFFu);
    EXPECT_EQ(StdAllocator<int32_t>().max_size(), 0xFFFFFFFFu / 4);
    // The division rounds down: 4294967295 / 48 gives 89478485.
    EXPECT_EQ(StdAllocator<Bytes<48>>().max_size(), 0xFFFFFFFFu / 48);
}

TEST(StdAllocatorTest, InstancesAreInterchangeable)
{
    StdAllocator<int> a;
    StdAllocator<double> b(a);
    // Equal allocators promise that one can free what another allocated. That holds here because
    // the class has no state, which the last assertion also checks.
    EXPECT_TRUE(a == StdAllocator<int>());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    static_assert(std::is_same_v<StdAllocator<int>::rebind<long>::other, StdAllocator<long>>);
    static_assert(std::is_empty_v<StdAllocator<int>>);
}

TEST(StdAllocatorTest, MapsWithEqualNodeSizesShareAPool)
{
    std::map<int, int, std::less<int>, StdAllocator<std::pair<const int, int>>> ints;
    std::map<int, float, std::less<int>, StdAllocator<std::pair<const int, float>>> floats;
    std::set<int, std::less<int>, StdAllocator<int>> set;

    // The containers exist before the first snapshot and each insert gets a fresh one, so only the
    // node just added can show up.
    std::vector<size_t> before = PoolUsage();
    ints[1] = 1;
    const int intPool = GrownPool(before, PoolUsage());
    before = PoolUsage();
    floats[1] = 1.0f;
    const int floatPool = GrownPool(before, PoolUsage());
    before = PoolUsage();
    set.insert(1);
    const int setPool = GrownPool(before, PoolUsage());

    // Rules out -1 and -2; otherwise the equalities below could hold with no pool touched at all.
    EXPECT_GE(intPool, 0);
    EXPECT_EQ(intPool, floatPool);
    EXPECT_EQ(intPool, setPool);
}

TEST(StdAllocatorTest, NodeContainersReturnEveryBlock)
{
    const std::vector<size_t> pools = PoolUsage();
    {
        std::map<std::string, int, std::less<std::string>, StdAllocator<std::pair<const std::string, int>>> map;
        std::list<double, StdAllocator<double>> list;
        std::set<int, std::less<int>, StdAllocator<int>> set;
        std::set<int> reference;
        for (int i = 0; i < 5000; ++i) {
            map["key" + std::to_string(i)] = i;
            list.push_back(i * 0.5);
            // 7 and 5003 share no factor, so the 5000 values are distinct but arrive out of order,
            // which makes the tree rebalance in varied ways.
            set.insert(i * 7 % 5003);
            reference.insert(i * 7 % 5003);
        }
        for (int i = 0; i < 5000; i += 2) {
            map.erase("key" + std::to_string(i));
            list.pop_front();
            // A few values of i were never inserted; erasing them does nothing, in the reference
            // set as well.
            set.erase(i);
            reference.erase(i);
        }
        EXPECT_EQ(map.size(), 2500u);
        EXPECT_EQ(map.at("key4999"), 4999);
        // The list lost its first 2500 entries, so the front is 2500 * 0.5.
        EXPECT_EQ(list.front(), 1250.0);
        EXPECT_TRUE(std::equal(set.begin(), set.end(), reference.begin(), reference.end()));
        // The copy takes nodes of its own, and these must also be back in the pools after the
        // scope.
        auto copy = map;
        EXPECT_EQ(copy, map);
        EXPECT_NE(PoolUsage(), pools);
    }
    EXPECT_EQ(PoolUsage(), pools);
}

TEST(StdAllocatorTest, DequeBlocksComeFromTheHeapAndGoBack)
{
    const std::vector<size_t> pools = PoolUsage();
    const int64_t heapBefore = Heap::GetAllocatedBytes();
    {
        // A deque asks for arrays of elements and of block pointers, not for single objects, so
        // the count rule sends it to the heap.
        std::deque<int, StdAllocator<int>> deque;
        for (int i = 0; i < 5000; ++i) {
            deque.push_back(i);
            deque.push_front(-i);
        }
        for (int i = 0; i < 2500; ++i)
            deque.pop_front();
        // 10000 values went in and 2500 came off the front. Those were all added by push_front, so
        // the back is untouched.
        EXPECT_EQ(deque.size(), 7500u);
        EXPECT_EQ(deque.back(), 4999);
        EXPECT_GT(Heap::GetAllocatedBytes(), heapBefore);
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), heapBefore);
    EXPECT_EQ(PoolUsage(), pools);
}

} // namespace
