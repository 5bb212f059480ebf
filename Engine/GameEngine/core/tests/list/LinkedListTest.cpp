/*
 * Exercises an intrusive doubly linked list whose links live inside the elements, so one element
 * can be in several lists without extra allocation. The walkers read a list in both directions,
 * which shows that the next and previous links agree after each change. Most tests use stack items
 * and unlink them before they go out of scope. One uses heap items, because there the list does
 * the deleting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/list/LinkedList.h"
#include "support/BrokenInvariants.h"
#include "support/ConsoleCapture.h"

namespace {

// Each numbered base holds its own pair of links, and the number ties it to the list type with the
// same number. The destructor counts destroyed items for the deletion test.
struct Item : ListNode<Item, 0>, ListNode<Item, 1> {
    static inline int sDestroyed = 0;
    explicit Item(int id) : mId(id) {}
    virtual ~Item() { ++sDestroyed; }
    int mId;
};

template <int N>
std::vector<int> Ids(const LinkedList<Item, N>& list)
{
    std::vector<int> ids;
    // Stepping goes through the list type, because the item has two sets of links and the number
    // picks one.
    for (Item* item = list.GetHead(); item; item = LinkedList<Item, N>::Next(item))
        ids.push_back(item->mId);
    return ids;
}

template <int N>
std::vector<int> IdsBackwards(const LinkedList<Item, N>& list)
{
    std::vector<int> ids;
    for (Item* item = list.GetTail(); item; item = LinkedList<Item, N>::Prev(item))
        ids.push_back(item->mId);
    return ids;
}

} // namespace

TEST(LinkedListTest, InsertAtHeadOfEmptyListSetsHeadAndTail)
{
    LinkedList<Item, 0> list;
    Item a(1);
    // The head of an empty list is null, so this is the same as inserting at the end, and the item
    // must become both head and tail.
    list.Insert(list.GetHead(), &a);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &a);
    EXPECT_EQ(list.GetCount(), 1);
    // Locals are destroyed in reverse order, so the item dies before the list and must be unlinked
    // first.
    list.Remove(&a);
}

TEST(LinkedListTest, InsertBeforeHeadMiddleAndAtEnd)
{
    LinkedList<Item, 0> list;
    Item a(1), b(2), c(3), d(4);
    list.Insert(nullptr, &b); // [2]
    list.Insert(&b, &a);      // head: [1 2]
    list.Insert(nullptr, &d); // append: [1 2 4]
    list.Insert(&d, &c);      // middle: [1 2 3 4]
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(IdsBackwards(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(list.GetCount(), 4);
    for (Item* item : {&a, &b, &c, &d})
        EXPECT_TRUE(list.Remove(item));
}

TEST(LinkedListTest, AnElementStillLinkedIsNotLinkedAgain)
{
    velmora_test::ReleaseInvariantChecks release;
    velmora_test::ConsoleCapture cap;
    LinkedList<Item, 0> list;
    LinkedList<Item, 0> other;
    Item a(1), b(2), c(3);
    list.PushBack(&a);
    list.PushBack(&b);
    other.PushBack(&c);
    list.PushBack(&a);    // already the head here
    list.PushBack(&b);    // already the tail here
    // The item has a next link from the first list, so the check refuses it and neither list
    // changes.
    other.Insert(&c, &a); // linked in the first list
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(IdsBackwards(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(Ids(other), (std::vector<int>{3}));
    // One report for each refused insertion. The head comparison in the condition covers a sole
    // element, whose two links are both null although it is linked.
    EXPECT_EQ(cap.Lines().size(), 3u);
    EXPECT_EQ(velmora_test::WithoutLine(cap.Lines()[0].text),
              "Broken invariant: links->mpNext == nullptr && links->mpPrev == nullptr && element != mpHead "
              "(LinkedList.h)");
    list.Remove(&a);
    list.Remove(&b);
    other.Remove(&c);
}

TEST(LinkedListTest, RemoveHeadTailMiddleAndOnly)
{
    LinkedList<Item, 0> list;
    Item a(1), b(2), c(3), d(4);
    for (Item* item : {&a, &b, &c, &d})
        list.PushBack(item);
    EXPECT_TRUE(list.Remove(&b));
    // Removal clears the links, which is what lets the element pass the insertion check again. The
    // cast-like base name is needed because both bases have members with these names.
    EXPECT_EQ((b.ListNode<Item, 0>::mpPrev), nullptr);
    EXPECT_EQ((b.ListNode<Item, 0>::mpNext), nullptr);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_TRUE(list.Remove(&d));
    EXPECT_EQ(Ids(list), (std::vector<int>{3}));
    EXPECT_EQ(list.GetHead(), &c);
    EXPECT_EQ(list.GetTail(), &c);
    EXPECT_TRUE(list.Remove(&c));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
}

TEST(LinkedListTest, RemovingAnElementInNoListChangesNothing)
{
    LinkedList<Item, 0> list;
    Item a(1), b(2), c(3), stranger(9);
    for (Item* item : {&a, &b, &c})
        list.PushBack(item);
    // An unlinked item and a null pointer are both refused with false, and the count stays at
    // three.
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    for (Item* item : {&a, &b, &c})
        list.Remove(item);
}

TEST(LinkedListTest, OneElementSitsInTwoListsThroughTwoBases)
{
    LinkedList<Item, 0> first;
    LinkedList<Item, 1> second;
    Item a(1), b(2);
    first.PushBack(&a);
    first.PushBack(&b);
    second.PushBack(&b);
    second.PushBack(&a);
    EXPECT_EQ(Ids(first), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(second), (std::vector<int>{2, 1}));
    // Unlinking through one base must leave the links of the other base alone, so the second list
    // keeps its order.
    first.Remove(&a);
    EXPECT_EQ(Ids(second), (std::vector<int>{2, 1}));
    first.Remove(&b);
    second.Remove(&a);
    second.Remove(&b);
}

TEST(LinkedListTest, DeleteAllDestroysEachElementOnce)
{
    // The counter is shared by all tests and other items have been destroyed before, so it starts
    // again from zero here.
    Item::sDestroyed = 0;
    LinkedList<Item, 0> list;
    // The items come from new because the list deletes them itself; stack items would not survive
    // that.
    for (int i = 0; i < 5; ++i)
        list.PushBack(new Item(i));
    list.DeleteAll();
    EXPECT_EQ(Item::sDestroyed, 5);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
}
