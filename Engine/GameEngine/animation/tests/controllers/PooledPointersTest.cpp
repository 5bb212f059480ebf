/*
 * Checks an array of pointers that may be changed while it is being walked. Outside a walk, Remove
 * closes the gap at once; during one it leaves a null slot, so positions stay valid, and the holes
 * are closed when the outermost walk ends. Walks run from the last element to the first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/controllers/PooledPointers.h"

namespace animation_test {
namespace {

// Each value equals its index, so lists of values read as lists of slots.
int gItems[8] = {0, 1, 2, 3, 4, 5, 6, 7};

using Pointers = PooledPointers<int, 4>;

std::vector<int> Contents(const Pointers& pointers)
{
    std::vector<int> values;
    // Plain iteration does not skip holes; they show up here as null and are written as -1.
    for (int* item : pointers)
        values.push_back(item ? *item : -1);
    return values;
}

TEST(PooledPointersTest, AddingKeepsTheOrderAndGrowsByTheCapacity)
{
    Pointers pointers;
    EXPECT_TRUE(pointers.IsEmpty());
    for (int& item : gItems)
        EXPECT_TRUE(pointers.Add(&item));
    EXPECT_EQ(Contents(pointers), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(pointers.GetCapacity(), 8); // 4, then 4 more
    // The ninth element doubles the capacity, and it repeats the first pointer for the removal
    // below.
    EXPECT_TRUE(pointers.Add(&gItems[0]));
    EXPECT_EQ(pointers.GetCapacity(), 16);
    // The first of two equal slots goes; the rest close up.
    EXPECT_TRUE(pointers.Remove(&gItems[0]));
    EXPECT_TRUE(pointers.Remove(&gItems[5]));
    EXPECT_FALSE(pointers.Remove(&gItems[5]));
    EXPECT_EQ(Contents(pointers), (std::vector<int>{1, 2, 3, 4, 6, 7, 0}));
    pointers.Clear();
    EXPECT_TRUE(pointers.IsEmpty());
    EXPECT_EQ(pointers.GetCapacity(), 16);
}

TEST(PooledPointersTest, WalksPassOverWhatLeavesAndCloseTheHolesAtTheEnd)
{
    // Four elements 0..3, walked 3 first; at the visit of `at` the walk
    // runs `change`.
    struct Case {
        const char* name;
        // The value at whose visit the change runs; it is visited once, so the change happens
        // once.
        int at;
        std::function<void(Pointers&)> change;
        std::vector<int> visited;
        std::vector<int> duringWalk; // right after the change, -1 a hole
        std::vector<int> after;
    };
    // If removing 1 during the visit of 3 closed the gap at once, 3 would slide into slot 2 and be
    // visited twice. With a hole, the walk goes on to 2, passes over slot 1 and ends at 0.
    const Case cases[] = {
        {"the visited one leaves",
         2,
         [](Pointers& p) { p.Remove(&gItems[2]); },
         {3, 2, 1, 0},
         {0, 1, -1, 3},
         {0, 1, 3}},
        {"one not visited yet leaves",
         3,
         [](Pointers& p) { p.Remove(&gItems[1]); },
         {3, 2, 0},
         {0, -1, 2, 3},
         {0, 2, 3}},
        {"one visited leaves", 1, [](Pointers& p) { p.Remove(&gItems[3]); }, {3, 2, 1, 0}, {0, 1, 2, -1}, {0, 1, 2}},
        {"one comes and grows the block",
         3,
         [](Pointers& p) {
             // A fifth pointer does not fit the first block of 4, so storage is replaced mid-walk.
             // The newcomers lie behind the walk's position and are not visited.
             p.Add(&gItems[4]);
             p.Add(&gItems[5]);
         },
         {3, 2, 1, 0},
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 3, 4, 5}},
        {"an inner walk lets go of one",
         2,
         [](Pointers& p) {
             // The end of the inner walk must not close the hole at slot 0, as the outer walk
             // still stands at slot 2.
             p.ForEachLatestFirst([&](int* item) {
                 if (*item == 0)
                     p.Remove(item);
             });
         },
         {3, 2, 1},
         {-1, 1, 2, 3},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pointers pointers;
        for (int i = 0; i < 4; ++i)
            pointers.Add(&gItems[i]);
        std::vector<int> visited;
        std::vector<int> duringWalk;
        pointers.ForEachLatestFirst([&](int* item) {
            visited.push_back(*item);
            if (*item != c.at)
                return;
            c.change(pointers);
            // Still true after a nested walk has finished, so walks are counted by depth or
            // restored.
            EXPECT_TRUE(pointers.IsWalking());
            duringWalk = Contents(pointers);
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(duringWalk, c.duringWalk);
        EXPECT_FALSE(pointers.IsWalking());
        // Without holes now, and the remaining pointers have kept their order.
        EXPECT_EQ(Contents(pointers), c.after);
    }
}

} // namespace
} // namespace animation_test
