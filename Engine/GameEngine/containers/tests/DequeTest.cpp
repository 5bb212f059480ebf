/*
 * Checks a Deque of pointers through the generic ContainerInterface, where a value is passed as a
 * pointer to it. The first test keeps one queue throughout, so its later steps rely on what
 * earlier ones left. The second shows that an empty queue yields null even for index -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/Deque.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"

TEST(DequeTest, InterfaceTable)
{
    Deque<int*> q;
    ContainerInterface& ci = q;
    int a = 0, b = 0, c = 0;
    int* pa = &a;
    ci.InsertElement(5, nullptr, &pa, nullptr); // appends whatever the index
    ASSERT_EQ(ci.GetNumElements(), 1);
    EXPECT_EQ(*static_cast<int**>(ci.GetElement(0)), &a);
    int* pb = &b;
    int* pc = &c;
    ci.InsertElement(0, nullptr, &pb, nullptr);
    ci.InsertElement(0, nullptr, &pc, nullptr);
    EXPECT_EQ(*static_cast<int**>(ci.GetElement(-2)), &a);
    EXPECT_EQ(ci.GetElement(3), nullptr);
    EXPECT_EQ(ci.GetElementName(2), String("2"));
    EXPECT_EQ(ci.GetElementName(9), String("9"));

    // None of these three calls changes the queue, so the order is still a, b, c.
    ci.SetElement(0, nullptr, &pc, nullptr);
    ci.AllocateElements(3);
    ci.ClearElements();
    EXPECT_EQ(std::vector<int*>(q.begin(), q.end()), (std::vector<int*>{&a, &b, &c}));

    // Out-of-range removals are ignored: -1 reads the first element but does not remove it.
    ci.RemoveElement(3);
    ci.RemoveElement(-1);
    EXPECT_EQ(q.size(), 3u);
    ci.RemoveElement(1);
    EXPECT_EQ(std::vector<int*>(q.begin(), q.end()), (std::vector<int*>{&a, &c}));

    ci.InsertElement(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(q.back(), nullptr);
    EXPECT_FALSE(ci.IsKeyed());
}

TEST(DequeTest, EmptyQueueReadsNothing)
{
    Deque<int> q;
    EXPECT_EQ(q.GetElement(0), nullptr);
    EXPECT_EQ(q.GetElement(-1), nullptr);
    q.RemoveElement(0);
    EXPECT_TRUE(q.empty());
}
