#include <gtest/gtest.h>

#include "core/memory/SpareBlocks.h"

namespace {

struct Element {
    int mValue;
};

// A type of its own: no other code keeps blocks of it.
using Spares = SpareBlocks<Element, 2>;

TEST(SpareBlocksTest, BlocksAreKeptUpToTheLimitAndTakenLastKeptFirst)
{
    Element first[4];
    Element second[8];
    Element third[2];
    Element* storage = first;
    int capacity = 4;
    Spares::Keep(storage, capacity);
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(capacity, 0);
    storage = second;
    capacity = 8;
    Spares::Keep(storage, capacity);
    // Past the limit the array keeps its block (its owner frees it).
    storage = third;
    capacity = 2;
    Spares::Keep(storage, capacity);
    EXPECT_EQ(storage, third);
    EXPECT_EQ(capacity, 2);
    EXPECT_EQ(Spares::GetCount(), 2);

    // An array with a block of its own takes none.
    Spares::Take(storage, capacity);
    EXPECT_EQ(storage, third);
    EXPECT_EQ(Spares::GetCount(), 2);

    Element* a = nullptr;
    int aCapacity = 0;
    Spares::Take(a, aCapacity);
    EXPECT_EQ(a, second);
    EXPECT_EQ(aCapacity, 8);
    Element* b = nullptr;
    int bCapacity = 0;
    Spares::Take(b, bCapacity);
    EXPECT_EQ(b, first);
    EXPECT_EQ(bCapacity, 4);
    Element* c = nullptr;
    int cCapacity = 0;
    Spares::Take(c, cCapacity);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(cCapacity, 0);
    // Nothing kept: keeping a null block does nothing.
    Spares::Keep(c, cCapacity);
    EXPECT_EQ(Spares::GetCount(), 0);
}

} // namespace
