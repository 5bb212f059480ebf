/*
 * Drives DCArray and Map through their reflected interfaces and descriptions: editing,
 * serializing, comparing, copying and text conversion. The array's element type counts its live
 * objects, so a test sees both wrong values and elements constructed or destroyed once too often.
 * The fixture registers the types and requires the count to be zero before and after each test.
 * Results are read back with plain iteration, not through the reflection being tested.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaStreamMemory.h"

namespace {

// An element that counts its live objects, so that every count change made
// through a container's reflection shows whether elements were constructed
// and destroyed.
struct Counted {
    // Shared by all tests in the process, so an element leaked by one test would also upset the
    // next.
    static inline int sLive = 0;
    int mValue = 0;

    Counted() { ++sLive; }
    Counted(int value) : mValue(value) { ++sLive; }
    Counted(const Counted& other) : mValue(other.mValue) { ++sLive; }
    // Assignment replaces the value of an object that already exists, so the count stays as it is.
    Counted& operator=(const Counted& other) = default;
    ~Counted() { --sLive; }

    static const char* GetMetaTypeName() { return "MetaTest::Counted"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sValue;
        d->mFlags |= eMetaClass_NoSizeBlock;
        d->mLifecycle = &MetaLifecycle<Counted>::kTable;
        d->AddMember(&sValue, "mValue", offsetof(Counted, mValue), 0, &GetMetaClassDescription<int>);
        return d;
    }
};

using Array = DCArray<Counted>;

class ReflectedContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        // A fatal failure in SetUp keeps the test body from running, so no test starts from a
        // wrong count.
        ASSERT_EQ(Counted::sLive, 0);
    }
    void TearDown() override { EXPECT_EQ(Counted::sLive, 0); }

    static MetaClassDescription* ArrayType() { return GetMetaClassDescription<Array>(); }

    // Reserves the capacity before adding, so that the array ends with exactly that capacity as
    // long as it is not below the number of values. The cases below rely on this to start from a
    // full array or from one with room to spare.
    static Array Make(std::initializer_list<int> values, int capacity)
    {
        Array a;
        a.SetCapacity(capacity);
        for (int v : values)
            a.Add(Counted(v));
        return a;
    }

    static std::vector<int> Values(const Array& a)
    {
        std::vector<int> out;
        for (const Counted& c : a)
            out.push_back(c.mValue);
        return out;
    }

    // The operation's result says only that the comparison ran, and is success for unequal arrays
    // too. The answer itself is in mbEqual.
    static bool Equivalent(Array& a, const Array& b)
    {
        EquivalenceRequest request;
        request.mpOther = &b;
        EXPECT_EQ(PerformMetaOperation(&a, ArrayType(), nullptr, eMetaOpEquivalence, nullptr, &request),
                  eMetaOp_Succeed);
        return request.mbEqual;
    }
};

TEST_F(ReflectedContainerTest, ArrayEditsThroughTheInterface)
{
    struct Case {
        const char* mLabel;
        std::initializer_list<int> mStart;
        int mCapacity;
        // A plain function pointer, so the lambdas in the table cannot capture anything and have
        // to create the values they need themselves.
        void (*mEdit)(ContainerInterface&);
        std::vector<int> mValues;
        int mCapacityAfter;
    };
    // Inserting into a full array of 4 doubles it to 8, while an array with capacity 0 goes to 4.
    // Both AllocateElements cases end at capacity 4, even the one that goes from 3 elements down
    // to 1. Removing and clearing leave the capacity alone.
    const Case cases[] = {
        {"remove at the last index destroys the last element only",
         {1, 2, 3},
         4,
         [](ContainerInterface& c) { c.RemoveElement(2); },
         {1, 2},
         4},
        {"remove in the middle shifts the rest down",
         {1, 2, 3},
         4,
         [](ContainerInterface& c) { c.RemoveElement(0); },
         {2, 3},
         4},
        {"remove on an empty array changes nothing", {}, 0, [](ContainerInterface& c) { c.RemoveElement(0); }, {}, 0},
        {"insert into a full array grows by the capacity",
         {1, 2, 3, 4},
         4,
         [](ContainerInterface& c) {
             // Lives only inside the lambda, so it is no longer counted when the live objects are
             // checked after the edit.
             const Counted v(9);
             // The third argument is the value to store. The next case passes null there and gets
             // a default element with value 0.
             c.InsertElement(1, nullptr, &v, nullptr);
         },
         {1, 9, 2, 3, 4},
         8},
        {"insert into an empty array grows by four",
         {},
         0,
         [](ContainerInterface& c) { c.InsertElement(0, nullptr, nullptr, nullptr); },
         {0},
         4},
        {"set without a value stores the default element",
         {5, 6},
         2,
         [](ContainerInterface& c) { c.SetElement(1, nullptr, nullptr, nullptr); },
         {5, 0},
         2},
        {"allocating makes default elements",
         {7},
         1,
         [](ContainerInterface& c) { c.AllocateElements(3); },
         {7, 0, 0},
         4},
        {"allocating fewer destroys the rest",
         {7, 8, 9},
         3,
         [](ContainerInterface& c) { c.AllocateElements(1); },
         {7},
         4},
        {"clearing destroys every element and keeps the block",
         {1, 2},
         6,
         [](ContainerInterface& c) { c.ClearElements(); },
         {},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        {
            Array a = Make(c.mStart, c.mCapacity);
            c.mEdit(a);
            EXPECT_EQ(Values(a), c.mValues);
            EXPECT_EQ(a.mCapacity, c.mCapacityAfter);
            // Spare capacity must hold no constructed elements: after the insert into the full
            // array, 5 objects are live in 8 slots. The expected values are plain ints and do not
            // add to the count.
            EXPECT_EQ(Counted::sLive, int(c.mValues.size()));
        }
        // The array has left its scope here, so its destructor must have destroyed whatever the
        // edit left in it.
        EXPECT_EQ(Counted::sLive, 0);
    }
}

TEST_F(ReflectedContainerTest, ReadingAppendsAndEquivalenceIgnoresCapacity)
{
    Array source = Make({3, 4, 5}, 3);
    MetaStreamMemory out;
    ASSERT_EQ(PerformMetaOperation(&source, ArrayType(), nullptr, eMetaOpSerialize, nullptr, &out), eMetaOp_Succeed);
    const std::vector<uint8_t> bytes = out.GetBytes();

    Array target = Make({1, 2}, 2);
    MetaStreamMemory in(bytes.data(), bytes.size());
    ASSERT_EQ(PerformMetaOperation(&target, ArrayType(), nullptr, eMetaOpSerialize, nullptr, &in), eMetaOp_Succeed);
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3, 4, 5}));
    // The 3 elements of source and the 5 of target are the only live ones, so reading left no
    // temporary element behind.
    EXPECT_EQ(Counted::sLive, 8);

    // Each array differs from source in one way: wide in capacity, shorter in element count and
    // other in its last value.
    Array wide = Make({3, 4, 5}, 40);
    Array shorter = Make({3, 4}, 3);
    Array other = Make({3, 4, 6}, 3);
    EXPECT_TRUE(Equivalent(source, wide));
    EXPECT_FALSE(Equivalent(source, shorter));
    EXPECT_FALSE(Equivalent(source, other));
    Array none;
    EXPECT_TRUE(Equivalent(none, Make({}, 10)));

    // A copy through the description keeps count and capacity; deleting it
    // through the description destroys its elements.
    void* copy = ArrayType()->New();
    ASSERT_NE(copy, nullptr);
    // New returns an object that is already constructed. Destroy ends its life but keeps the
    // memory, so that CopyConstruct can build the copy in the same place; copying over the live
    // object would skip its destructor.
    ArrayType()->Destroy(copy);
    ArrayType()->CopyConstruct(copy, &wide);
    EXPECT_EQ(static_cast<Array*>(copy)->mCapacity, 40);
    EXPECT_EQ(Values(*static_cast<Array*>(copy)), (std::vector<int>{3, 4, 5}));
    ArrayType()->Delete(copy);
    // Deleting null is allowed and does nothing.
    ArrayType()->Delete(nullptr);
}

TEST_F(ReflectedContainerTest, ArrayTextOperationsAndMapKeysReadTwice)
{
    Array a = Make({1, 2}, 2);
    String text("ignored");
    // Arrays have no text form. Reading from text succeeds whatever the text says and leaves the
    // array empty, while writing below succeeds without touching the string.
    EXPECT_EQ(PerformMetaOperation(&a, ArrayType(), nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_TRUE(a.IsEmpty());
    String written("before");
    EXPECT_EQ(PerformMetaOperation(&a, ArrayType(), nullptr, eMetaOpToString, nullptr, &written), eMetaOp_Succeed);
    EXPECT_EQ(written, "before");

    using Groups = Map<String, float>;
    MetaClassDescription* groups = GetMetaClassDescription<Groups>();
    // The name includes the default comparison type, although the alias does not spell it out.
    EXPECT_STREQ(groups->mTypeName, "Map<String,float,less<String>>");
    // Two entries under one key: the second value stays.
    const uint8_t twice[] = {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0x80, 0x3f, 1, 0, 0, 0, 'a', 0, 0, 0, 0x40};
    Groups map;
    MetaStreamMemory in(twice, sizeof(twice));
    // A repeated key is not an error, so the read still reports success and the map ends with a
    // single entry.
    EXPECT_EQ(PerformMetaOperation(&map, groups, nullptr, eMetaOpSerialize, nullptr, &in), eMetaOp_Succeed);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(*map.Find(String("a")), 2.0f);

    // A key set without a value holds 0.
    const String key("b");
    // The map already holds "a", so the new entry is reached by its key and not by the index 0.
    map.SetElement(0, &key, nullptr, nullptr);
    EXPECT_EQ(*map.Find(key), 0.0f);
}

} // namespace
