/*
 * Checks the per-type pools reached through TypeBlockPool. A type names its pool and block counts
 * in a static kBlockPool; Get returns one shared pool for it, New takes a block and runs the
 * constructor, and Delete runs the destructor and gives the block back. The pool lives on between
 * tests, so they compare used bytes with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/memory/TypeBlockPool.h"

namespace {

struct PooledThing {
    // Pool name, initial block count and growth block count, in that order.
    static constexpr TypePoolCounts kBlockPool = {"Selectable", 1024, 128};
    explicit PooledThing(int value, bool fail = false) : mValue(value)
    {
        if (fail)
            throw std::runtime_error("constructor failed");
    }
    ~PooledThing() { ++sDestroyed; }
    int mValue;
    double mPad[3] = {};
    // Counts over the whole run, so a test must compare differences.
    static inline int sDestroyed = 0;
};

TEST(TypeBlockPoolTest, PoolTakesTypeSizeAndItsCounts)
{
    BlockPool& pool = TypeBlockPool<PooledThing>::Get();
    EXPECT_STREQ(pool.GetName(), "Selectable");
    EXPECT_EQ(pool.GetBlockSize(), sizeof(PooledThing));
    EXPECT_EQ(pool.GetInitialBlockCount(), 1024u);
    EXPECT_EQ(pool.GetGrowthBlockCount(), 128u);
    EXPECT_FALSE(pool.IsSizeClass());
    EXPECT_EQ(BlockPool::GetPoolForSize(sizeof(PooledThing))->IsSizeClass(), true); // never a per-type pool
    EXPECT_EQ(&TypeBlockPool<PooledThing>::Get(), &pool);
}

TEST(TypeBlockPoolTest, NewAndDeleteGoThroughThePool)
{
    BlockPool& pool = TypeBlockPool<PooledThing>::Get();
    const size_t before = pool.GetUsedBytes();
    PooledThing* thing = TypeBlockPool<PooledThing>::New(42);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->mValue, 42);
    EXPECT_EQ(pool.GetUsedBytes(), before + pool.GetBlockSize());
    const int destroyed = PooledThing::sDestroyed;
    TypeBlockPool<PooledThing>::Delete(thing);
    EXPECT_EQ(PooledThing::sDestroyed, destroyed + 1);
    EXPECT_EQ(pool.GetUsedBytes(), before);
    TypeBlockPool<PooledThing>::Delete(nullptr);
}

TEST(TypeBlockPoolTest, ThrowingConstructorReturnsBlock)
{
    BlockPool& pool = TypeBlockPool<PooledThing>::Get();
    const size_t before = pool.GetUsedBytes();
    // The object never came to life, so no Delete will follow; New itself has to return the block
    // before the exception leaves it.
    EXPECT_THROW(TypeBlockPool<PooledThing>::New(1, true), std::runtime_error);
    EXPECT_EQ(pool.GetUsedBytes(), before);
}

} // namespace
