/*
 * Exercises List as a sequence: order at both ends, removal by value or by iterator, copying, and
 * release of its values. Items copies a list into a vector so that one comparison covers both
 * content and order. Tracked counts its live objects, which shows whether clearing and destroying
 * a list end every stored value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/List.h"

namespace {

template <class T>
std::vector<T> Items(const List<T>& list)
{
    return std::vector<T>(list.begin(), list.end());
}

struct Tracked {
    static inline int sLive = 0;
    int mValue;
    Tracked(int value) : mValue(value) { ++sLive; }
    // Copies must count too, since the destructor decrements for each of them. Declaring this
    // constructor also suppresses the implicit move, so no object comes into being uncounted.
    Tracked(const Tracked& other) : mValue(other.mValue) { ++sLive; }
    ~Tracked() { --sLive; }
    bool operator==(const Tracked& other) const { return mValue == other.mValue; }
};

} // namespace

TEST(ListTest, PushBackKeepsOrderAndCount)
{
    List<int> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    for (int i = 1; i <= 4; ++i)
        list.PushBack(i);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.front(), 1);
    EXPECT_EQ(list.back(), 4);
}

TEST(ListTest, PushFrontPutsTheValueFirstAmongBothEnds)
{
    List<int> list;
    list.PushFront(2);
    list.PushBack(3);
    list.PushFront(1);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
    list.erase(list.begin());
    EXPECT_EQ(list.front(), 2);
    EXPECT_EQ(list.back(), 3);
}

TEST(ListTest, RemoveTakesEveryEqualValueAndIgnoresAbsentOnes)
{
    List<int> list;
    // The 7s sit at the front, in the middle and at the back, so Remove has to relink both ends as
    // well as an inner node.
    for (int v : {7, 1, 7, 2, 7})
        list.PushBack(v);
    list.Remove(9);
    EXPECT_EQ(list.size(), 5u);
    list.Remove(7);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.size(), 2u);
}

TEST(ListTest, ClearAndDestructionReleaseEveryValue)
{
    {
        List<Tracked> list;
        for (int i = 0; i < 5; ++i)
            list.PushBack(Tracked(i));
        EXPECT_EQ(Tracked::sLive, 5);
        list.Clear();
        EXPECT_EQ(Tracked::sLive, 0);
        EXPECT_TRUE(list.empty());
        list.PushBack(Tracked(1));
        list.PushBack(Tracked(2));
    }
    EXPECT_EQ(Tracked::sLive, 0);
}

TEST(ListTest, CopyIsIndependent)
{
    List<std::string> a;
    a.PushBack("x");
    a.PushBack("y");
    List<std::string> b(a);
    b.PushBack("z");
    a.Remove("x");
    EXPECT_EQ(Items(a), (std::vector<std::string>{"y"}));
    EXPECT_EQ(Items(b), (std::vector<std::string>{"x", "y", "z"}));
    // Self-assignment must keep the three values; the next assignment and the check on a would
    // reveal a loss.
    b = b;
    a = b;
    EXPECT_EQ(Items(a), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ListTest, EraseReturnsTheFollowingNode)
{
    List<int> list;
    for (int v : {1, 2, 3})
        list.PushBack(v);
    auto it = list.erase(++list.begin());
    EXPECT_EQ(*it, 3);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3}));
}
