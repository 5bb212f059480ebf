/*
 * Tests Set as a sorted, duplicate-free container that the generic interface sees as having no
 * keys. Elements are addressed by sorted position, and inserting is the interface call that adds
 * one, whatever index it is given. Copies are checked to be independent of their source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/Set.h"
#include "core/text/String.h"

TEST(SetTest, KeylessInterfaceTable)
{
    Set<int> s;
    ContainerInterface& ci = s;
    // The second 5 is a duplicate and adds nothing, leaving 3 at index 0 and 5 at index 1.
    for (int v : {5, 3, 5}) {
        ci.InsertElement(99, nullptr, &v, nullptr);
    }
    EXPECT_EQ(ci.GetNumElements(), 2);
    EXPECT_EQ(*static_cast<int*>(ci.GetElement(0)), 3);
    EXPECT_EQ(*static_cast<int*>(ci.GetElement(-4)), 3);
    EXPECT_EQ(*static_cast<int*>(ci.GetElement(1)), 5);
    EXPECT_EQ(ci.GetElement(7), nullptr);
    EXPECT_EQ(ci.GetElementName(7), String("7"));
    EXPECT_FALSE(ci.IsKeyed());
    EXPECT_EQ(ci.GetKey(0), nullptr);
    EXPECT_EQ(ci.GetContainerKeyClassDescription(), nullptr);

    int nine = 9;
    // Setting, clearing and allocating leave the set alone: 9 is not stored and {3, 5} stays.
    ci.SetElement(0, nullptr, &nine, nullptr);
    ci.ClearElements();
    ci.AllocateElements(4);
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{3, 5}));

    // Reading accepts a negative index as the first element, but removal ignores it.
    ci.RemoveElement(-1);
    ci.RemoveElement(2);
    EXPECT_EQ(s.size(), 2u);
    ci.RemoveElement(0);
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{5}));

    Set<int> empty;
    empty.RemoveElement(0);
    EXPECT_EQ(empty.GetElement(0), nullptr);
}

TEST(SetTest, NullValueInsertsDefaultOnce)
{
    Set<String> s;
    s.InsertElement(0, nullptr, nullptr, nullptr);
    s.InsertElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s.begin()->empty());
}

TEST(SetTest, PointerElementsOrderByAddressNotText)
{
    // Two named arrays have distinct addresses even with equal text, so both pointers are kept.
    static const char a[] = "same";
    static const char b[] = "same";
    Set<const char*> s;
    s.insert(a);
    s.insert(b);
    EXPECT_EQ(s.size(), 2u);
}

TEST(SetTest, CopyAndAssign)
{
    Set<int> a;
    a.insert(1);
    Set<int> b(a);
    b.insert(2);
    EXPECT_EQ(a.size(), 1u);
    a = b;
    EXPECT_EQ(a.size(), 2u);
    EXPECT_TRUE(a.Contains(2));
}
