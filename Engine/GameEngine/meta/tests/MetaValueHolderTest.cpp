/*
 * Checks how MetaValueHolder stores a value of a type known only through its description. The
 * tests watch the heap's byte count to see whether a value is kept inline or in a block and
 * whether everything is given back. They also check that copies are separate objects and that a
 * holder can be set from the value it already holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory/Heap.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaValueHolder.h"

namespace {

// A value of exactly N bytes for probing the inline limit from both sides. Use it with 28 and 29
// only, since GetMetaTypeName gives every size other than 28 the name of 29.
template <int N>
struct Bytes {
    unsigned char data[N];

    // The non-zero pattern tells a value whose constructor ran from memory that was merely
    // cleared.
    Bytes() { std::memset(data, 0x5A, sizeof(data)); }
    Bytes(const Bytes& other) { std::memcpy(data, other.data, sizeof(data)); }
    ~Bytes() = default;

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaComposeTemplateTypeName("MetaTest::Bytes", {N == 28 ? "28" : "29"});
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecycle<Bytes>::kTable;
        // Has to stand in a function body, where Bytes is a complete type; directly in the class
        // its size would not be known yet. It ensures that no padding shifts the tested sizes.
        static_assert(sizeof(Bytes) == N);
        return d;
    }
};

TEST(MetaValueHolderTest, TwentyEightBytesStayInlineTwentyNineTakeABlock)
{
    MetaValueHolder holder;
    EXPECT_TRUE(holder.IsEmpty());
    // The description lookups below also fall between this reading and the later ones, so they
    // must not leave heap bytes allocated either.
    const int64_t before = Heap::GetAllocatedBytes();
    ASSERT_TRUE(holder.Set(nullptr, GetMetaClassDescription<Bytes<28>>()));
    EXPECT_TRUE(holder.IsInline());
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    // Index 27 is the last of the 28 bytes, so the constructor must have filled the full length.
    EXPECT_EQ(static_cast<const unsigned char*>(holder.GetValue())[27], 0x5A); // default-constructed

    ASSERT_TRUE(holder.Set(nullptr, GetMetaClassDescription<Bytes<29>>()));
    EXPECT_FALSE(holder.IsInline());
    // The heap may hand out a block larger than requested, so only the lower bound is checked.
    EXPECT_EQ(Heap::GetBlockSize(holder.GetValue()) >= 29, true);
    EXPECT_GT(Heap::GetAllocatedBytes(), before);
    holder.Clear();
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    holder.Clear(); // an empty holder stays as it is
}

TEST(MetaValueHolderTest, CopiesGoThroughTheTypesLifecycle)
{
    // Read before any string or holder exists. The inner scope destroys them all before the final
    // comparison.
    const int64_t before = Heap::GetAllocatedBytes();
    {
        // The text owns heap memory, so a copy made byte by byte would share it and both owners
        // would release it.
        String text("a text that does not fit in the inline buffer of a string");
        MetaValueHolder a;
        a.Set(&text, GetMetaClassDescription<String>());
        EXPECT_EQ(*static_cast<String*>(a.GetValue()), text);
        EXPECT_NE(a.GetValue(), &text);

        MetaValueHolder b(a);
        EXPECT_EQ(*static_cast<String*>(b.GetValue()), text);
        EXPECT_NE(b.GetValue(), a.GetValue());

        int number = 12;
        MetaValueHolder c;
        c.Set(&number, GetMetaClassDescription<int>());
        // The target holds an int at this point, so the assignment has to replace the type along
        // with the value.
        c = a;
        EXPECT_EQ(c.GetType(), GetMetaClassDescription<String>());
        c = c; // self-assignment keeps the value
        EXPECT_EQ(*static_cast<String*>(c.GetValue()), text);

        MetaValueHolder empty;
        MetaValueHolder copyOfEmpty(empty);
        EXPECT_TRUE(copyOfEmpty.IsEmpty());
        c = empty;
        EXPECT_TRUE(c.IsEmpty());

        a.Set(nullptr, nullptr);
        EXPECT_TRUE(a.IsEmpty());
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(MetaValueHolderTest, SettingFromItsOwnValueIsSafe)
{
    MetaValueHolder holder;
    String text("another text long enough to need a heap block of its own");
    holder.Set(&text, GetMetaClassDescription<String>());
    // The source lies inside the storage being replaced. Destroying the old value before copying
    // it would leave the copy reading a dead string.
    holder.Set(holder.GetValue(), holder.GetType());
    EXPECT_EQ(*static_cast<String*>(holder.GetValue()), text);
}

} // namespace
