/*
 * Fixes the behaviour of DCArray: growth, edits at and beyond its bounds, block reuse on
 * assignment, element lifetimes and access through ContainerInterface. Two tests are tables of
 * cases whose label is printed on failure. Memory is checked by comparing the tracked heap's byte
 * count before and after, and construction by the live count in Tracked. Arrays are placed in
 * inner scopes where their destructors must run before the final count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"

namespace {

std::vector<int> Contents(const DCArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// The capacity is reserved first, so it stays as asked only when it is large enough for the
// values; otherwise Add grows the block.
DCArray<int> Make(std::initializer_list<int> values, int capacity)
{
    DCArray<int> a;
    a.SetCapacity(capacity);
    for (int v : values)
        a.Add(v);
    return a;
}

// Counts live objects so that every construction is matched by a destruction.
struct Tracked {
    // Shared by all Tracked objects, so a test relying on it must start and end at zero.
    static inline int sLive = 0;
    int mValue = 0;
    Tracked() { ++sLive; }
    Tracked(int v) : mValue(v) { ++sLive; }
    Tracked(const Tracked& o) : mValue(o.mValue) { ++sLive; }
    // Assignment neither creates nor destroys an object, so the count stays as it is.
    Tracked& operator=(const Tracked& o) = default;
    ~Tracked() { --sLive; }
};

} // namespace

// The steps run in order on one array, each starting from what the previous one left, so adding or
// moving a step changes the expected contents of those after it.
TEST(DCArrayTest, GrowthAndEditTable)
{
    struct Step {
        const char* what;
        void (*run)(DCArray<int>&);
        std::vector<int> contents;
        int capacity;
    };
    const Step steps[] = {
        {"add 1", [](DCArray<int>& a) { a.Add(1); }, {1}, 10},
        {"add 2..10",
         [](DCArray<int>& a) {
             // The tenth element fills the first block of 10 exactly; the next step is the one
             // that doubles it to 20.
             for (int i = 2; i <= 10; ++i)
                 a.Add(i);
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         10},
        {"add 11 doubles", [](DCArray<int>& a) { a.Add(11); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 20},
        {"remove 1", [](DCArray<int>& a) { a.RemoveElement(1); }, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 20},
        {"remove past end drops last", [](DCArray<int>& a) { a.RemoveElement(70); }, {1, 3, 4, 5, 6, 7, 8, 9, 10}, 20},
        {"remove negative ignored", [](DCArray<int>& a) { a.RemoveElement(-1); }, {1, 3, 4, 5, 6, 7, 8, 9, 10}, 20},
        {"insert front",
         [](DCArray<int>& a) {
             int v = 0;
             a.InsertElement(0, nullptr, &v, nullptr);
         },
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10},
         20},
        {"insert at count appends",
         [](DCArray<int>& a) {
             // An index equal to the count is the last one accepted and means append; 99 and -1,
             // tried further down, are ignored.
             int v = 42;
             a.InsertElement(a.mSize, nullptr, &v, nullptr);
         },
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 42},
         20},
        {"insert null value is default",
         [](DCArray<int>& a) { a.InsertElement(1, nullptr, nullptr, nullptr); },
         {0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 42},
         20},
        {"insert out of range ignored",
         [](DCArray<int>& a) {
             int v = 5;
             a.InsertElement(99, nullptr, &v, nullptr);
             a.InsertElement(-1, nullptr, &v, nullptr);
         },
         {0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 42},
         20},
        {"set element",
         [](DCArray<int>& a) {
             int v = 7;
             a.SetElement(0, nullptr, &v, nullptr);
             a.SetElement(1, nullptr, nullptr, nullptr);
         },
         {7, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 42},
         20},
        {"set out of range ignored",
         [](DCArray<int>& a) {
             int v = 9;
             // The array holds 12 elements here, so 12 is the first index out of range: unlike an
             // insert, setting at the count does not append.
             a.SetElement(12, nullptr, &v, nullptr);
         },
         {7, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 42},
         20},
        {"clear keeps the block", [](DCArray<int>& a) { a.ClearElements(); }, {}, 20},
        {"remove on empty does nothing", [](DCArray<int>& a) { a.RemoveElement(0); }, {}, 20},
    };
    DCArray<int> a;
    for (const Step& s : steps) {
        s.run(a);
        EXPECT_EQ(Contents(a), s.contents) << s.what;
        EXPECT_EQ(a.mCapacity, s.capacity) << s.what;
    }
}

TEST(DCArrayTest, InsertAtFrontGrowsByFour)
{
    // The array starts without a block. The first insert brings room for 4, and the fifth raises
    // it to 8; inserting at 0 each time reverses the order.
    DCArray<int> a;
    std::vector<int> capacities;
    for (int v = 1; v <= 5; ++v) {
        a.InsertElement(0, nullptr, &v, nullptr);
        capacities.push_back(a.mCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8}));
    EXPECT_EQ(Contents(a), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(DCArrayTest, AddWithStepFourGrowsAsInsertDoes)
{
    DCArray<int> a;
    std::vector<int> capacities;
    for (int v = 0; v < 9; ++v) {
        // The second argument replaces the default growth, which gives 10 on the first add in the
        // table above.
        a.Add(v, 4);
        capacities.push_back(a.mCapacity);
    }
    // The ninth add goes from 8 to 16 and not to 12, so the step of four sets the first block and
    // is not a fixed increment.
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
}

TEST(DCArrayTest, AssignmentAndCopyCapacityTable)
{
    struct Case {
        const char* what;
        std::initializer_list<int> target;
        int targetCapacity;
        std::initializer_list<int> source;
        int sourceCapacity;
        int capacity;
        // True when the target must keep the block it had before the assignment.
        bool sameBlock;
    };
    // A target with enough room keeps its block and capacity. When it has to allocate, it takes
    // the source's capacity: three values from a source of capacity 4 give 4, not 3.
    const Case cases[] = {
        {"fits: block reused", {9}, 20, {1, 2, 3}, 4, 20, true},
        {"too small: new block", {9}, 2, {1, 2, 3}, 4, 4, false},
        {"empty target takes source capacity", {}, 0, {1, 2, 3}, 4, 4, false},
        {"empty source keeps target capacity", {9, 8}, 6, {}, 0, 6, true},
        {"equal capacities reuse", {9}, 4, {1, 2}, 4, 4, true},
    };
    for (const Case& c : cases) {
        DCArray<int> target = Make(c.target, c.targetCapacity);
        DCArray<int> source = Make(c.source, c.sourceCapacity);
        // Read after both arrays are built, so only the assignment can change it.
        int* oldBlock = target.mpStorage;
        target = source;
        EXPECT_EQ(Contents(target), Contents(source)) << c.what;
        EXPECT_EQ(target.mCapacity, c.capacity) << c.what;
        if (c.sameBlock)
            EXPECT_EQ(target.mpStorage, oldBlock) << c.what;
        else
            EXPECT_NE(target.mpStorage, source.mpStorage) << c.what;
    }

    DCArray<int> src = Make({1, 2, 3}, 10);
    DCArray<int> copy(src);
    EXPECT_EQ(copy.mCapacity, 10);
    EXPECT_EQ(Contents(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(copy.mpStorage, src.mpStorage);
}

TEST(DCArrayTest, SelfAssignmentDoesNothing)
{
    // String elements matter here: an assignment that cleared the target before copying would
    // destroy the very texts it is about to read.
    DCArray<String> a;
    a.Add(String("a long enough text to live outside any inline buffer"));
    a.Add(String("b"));
    String* block = a.mpStorage;
    DCArray<String>& alias = a;
    a = alias;
    ASSERT_EQ(a.mSize, 2);
    EXPECT_EQ(a.mpStorage, block);
    EXPECT_EQ(a[0], String("a long enough text to live outside any inline buffer"));
    EXPECT_EQ(a[1], String("b"));
}

TEST(DCArrayTest, AllocateElements)
{
    DCArray<String> a;
    // Creates three default elements, not just room for them, and the capacity is exactly the
    // number asked for.
    a.AllocateElements(3);
    EXPECT_EQ(a.mSize, 3);
    EXPECT_EQ(a.mCapacity, 3);
    for (const String& s : a)
        EXPECT_TRUE(s.empty());

    DCArray<int> empty;
    empty.AllocateElements(0);
    EXPECT_EQ(empty.mCapacity, 0);
    EXPECT_EQ(empty.mpStorage, nullptr);
    // A negative count leaves the array without a block, as zero does.
    empty.AllocateElements(-5);
    EXPECT_EQ(empty.mCapacity, 0);
}

TEST(DCArrayTest, ElementLifetimesBalance)
{
    ASSERT_EQ(Tracked::sLive, 0);
    {
        DCArray<Tracked> a;
        // Each add passes a temporary that dies at the end of the statement, so 25 live objects
        // are left even though the block has grown along the way.
        for (int i = 0; i < 25; ++i)
            a.Add(Tracked(i));
        EXPECT_EQ(Tracked::sLive, 25);
        a.RemoveElement(3);
        EXPECT_EQ(Tracked::sLive, 24);
        // A null value still constructs a default element, which brings the count back from 24 to
        // 25.
        a.InsertElement(0, nullptr, nullptr, nullptr);
        EXPECT_EQ(Tracked::sLive, 25);
        DCArray<Tracked> b(a);
        DCArray<Tracked> c;
        c = b;
        // Three arrays of 25 elements each: a, its copy b, and c assigned from b.
        EXPECT_EQ(Tracked::sLive, 75);
        c.ClearElements();
        EXPECT_EQ(Tracked::sLive, 50);
        // Shrinking below the size destroys the elements past the new capacity: a falls from 25 to
        // 5, and with the 25 in b that leaves 30.
        a.SetCapacity(5);
        EXPECT_EQ(a.mSize, 5);
        EXPECT_EQ(Tracked::sLive, 30);
    }
    EXPECT_EQ(Tracked::sLive, 0);
}

TEST(DCArrayTest, ElementNamesAndAccessThroughInterface)
{
    // A capacity of 0 makes the adds allocate the block themselves.
    DCArray<int> a = Make({4, 5}, 0);
    ContainerInterface& ci = a;
    EXPECT_EQ(ci.GetNumElements(), 2);
    // The name is just the index as text and is not checked against the two elements present.
    EXPECT_EQ(ci.GetElementName(12), String("12"));
    EXPECT_EQ(ci.GetElementName(-1), String("-1"));
    EXPECT_EQ(*static_cast<int*>(ci.GetElement(1)), 5);
    EXPECT_EQ(ci.GetElement(2), nullptr);
    // A negative index gives null here, whereas Deque answers it with its front element.
    EXPECT_EQ(ci.GetElement(-1), nullptr);
    EXPECT_FALSE(ci.IsKeyed());
    EXPECT_EQ(ci.GetKey(0), nullptr);
    EXPECT_EQ(ci.GetContainerKeyClassDescription(), nullptr);
}

TEST(DCArrayTest, HeapReturnsToBaseline)
{
    int64_t before = Heap::GetAllocatedBytes();
    {
        DCArray<String> a;
        for (int i = 0; i < 100; ++i)
            a.Add(String("element"));
        DCArray<String> b(a);
        // Both arrays hold 100 strings at this point, so the old elements of a have to be replaced
        // without leaking.
        a = b;
        a.RemoveElement(0);
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(DCArrayTest, DeleteThroughInterfaceFreesToHeap)
{
    int64_t before = Heap::GetAllocatedBytes();
    // The byte count rises before any element exists, so the array object itself comes from the
    // tracked heap.
    ContainerInterface* ci = new DCArray<int>();
    EXPECT_GT(Heap::GetAllocatedBytes(), before);
    int v = 3;
    // Gives the array an element block, so the delete has two allocations to return, the object
    // and its block.
    ci->InsertElement(0, nullptr, &v, nullptr);
    // Deleting through the base pointer must reach the DCArray destructor, or the block would stay
    // allocated.
    delete ci;
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}
