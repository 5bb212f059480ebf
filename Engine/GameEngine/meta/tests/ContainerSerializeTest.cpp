/*
 * Checks how the container templates behave under the reflection operations: Serialize,
 * Equivalence, ObjectState, the text operations, CollectTyped and ConvertFrom. Write and Read
 * carry a container through a memory stream by way of its description, with the expected wire
 * bytes spelled as hex text that Bytes decodes. The fixture registers the scalar operations first,
 * since int elements are handled through them. Two local value types, one flagged as not
 * serialized and one whose Serialize moves no bytes, serve as elements whose number the length of
 * a stream cannot bound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/checksum/CRC32.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/ContainerRegistrations.h"
#include "meta/MetaScalarOperations.h"
#include "meta/MetaStreamMemory.h"
#include "support/ConsoleCapture.h"

namespace {

// A value that puts no bytes on the wire, as counted pointers do.
struct Unstreamed {
    int mValue = 0;
    static const char* GetMetaTypeName() { return "Unstreamed"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        // This flag is what tells a container to write its count and no element bytes.
        description->mFlags |= eMetaClass_NotSerialized;
        return description;
    }
};

// A value whose own Serialize reads and writes nothing, without saying so.
struct Hollow {
    int mValue = 0;
    // Lets the type be a key of Map and Set, which order by less.
    bool operator<(const Hollow& other) const { return mValue < other.mValue; }
    static const char* GetMetaTypeName() { return "Hollow"; }
    static MetaOpResult Serialize(void*, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        // Success without touching the stream: a loop over a huge count would never run into the
        // end of the data, so the container has to refuse such a count itself.
        return eMetaOp_Succeed;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        static MetaOperationDescription sSerialize;
        description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &Serialize);
        return description;
    }
};

class ContainerSerializeTest : public ::testing::Test {
protected:
    // Runs before each test, so a test also passes alone; the registrations must therefore bear
    // being repeated in one process.
    void SetUp() override
    {
        RegisterScalarSerialize();
        RegisterScalarToString();
        RegisterScalarEquivalence();
        RegisterScalarObjectState();
    }
};

// Spaces only group the digits and are dropped first; then each pair becomes one byte, so "0200
// 0000" gives 02 00 00 00. A single digit left at the end is ignored, and a pair that does not
// start with a number makes std::stoi throw.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Returns the bytes that Serialize puts out. No default operation is passed, so the work falls to
// the Serialize that the container's description carries.
template <class C>
std::vector<uint8_t> Write(C& container, MetaOpResult* result = nullptr)
{
    MetaStreamMemory stream;
    MetaOpResult r =
        PerformMetaOperation(&container, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream);
    if (result)
        *result = r;
    return stream.GetBytes();
}

// The container is not cleared first, so what it holds on entry takes part in the outcome; the
// append and merge checks rely on that.
template <class C>
MetaOpResult Read(C& container, const std::string& hex)
{
    // Kept in a named vector because the stream is given a pointer into it, so the bytes have to
    // live as long as the stream.
    std::vector<uint8_t> bytes = Bytes(hex);
    MetaStreamMemory stream(bytes.data(), bytes.size());
    return PerformMetaOperation(&container, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream);
}

} // namespace

// Pins the stored form byte by byte. Counts and string lengths are 4-byte integers, low byte
// first, and the fixed array has no count because its size is part of its type. A map entry is the
// key and then the value, so "ab" with 5 is the count 01000000, then 02000000 6162, then 05000000.
TEST_F(ContainerSerializeTest, WireFormsTable)
{
    DCArray<int> ints;
    ints.Add(7);
    ints.Add(9);
    DCArray<Unstreamed> opaque;
    for (int i = 0; i < 3; ++i)
        opaque.Add(Unstreamed{i + 1});
    SArray<int, 3> fixed;
    fixed[0] = 1;
    fixed[1] = 2;
    fixed[2] = 3;
    Map<int, int> emptyMap;
    Set<String> strings;
    // Inserted in reverse, so the expected order of a before b can only come from the set's own
    // ordering.
    strings.insert(String("b"));
    strings.insert(String("a"));
    DArray<int> plain;
    plain.Add(-1);
    Map<String, int> named;
    named[String("ab")] = 5;

    struct Case {
        const char* what;
        std::vector<uint8_t> written;
        const char* hex;
    };
    // The writes run while this table is being built, so the containers must be filled before it.
    const Case cases[] = {
        {"int array", Write(ints), "02000000 07000000 09000000"},
        {"array of unstreamed values: count only", Write(opaque), "03000000"},
        {"fixed array: no count", Write(fixed), "01000000 02000000 03000000"},
        {"empty map", Write(emptyMap), "00000000"},
        {"set in ascending order", Write(strings), "02000000 01000000 61 01000000 62"},
        {"plain array", Write(plain), "01000000 FFFFFFFF"},
        {"map with a string key", Write(named), "01000000 02000000 6162 05000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, Bytes(c.hex)) << c.what;
}

// Reading adds to what a container holds: arrays append, a map replaces the value of a key it
// already has, and a set drops duplicates. The fixed array, which cannot grow, is overwritten in
// place.
TEST_F(ContainerSerializeTest, ReadingAppendsAndMerges)
{
    DCArray<int> ints;
    ints.Add(5);
    EXPECT_EQ(Read(ints, "02000000 07000000 09000000"), eMetaOp_Succeed);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{5, 7, 9}));

    DCArray<Unstreamed> opaque;
    // The count alone is enough for three elements, since no bytes of theirs are expected after
    // it.
    EXPECT_EQ(Read(opaque, "03000000"), eMetaOp_Succeed);
    EXPECT_EQ(opaque.mSize, 3);

    SArray<int, 3> fixed;
    EXPECT_EQ(Read(fixed, "04000000 05000000 06000000"), eMetaOp_Succeed);
    EXPECT_EQ(fixed[2], 6);

    Map<int, int> map;
    map[1] = 10;
    map[2] = 20;
    // Two entries: key 2 with 0x63 (99), which replaces 20, and key 3 with 0x1E (30). Key 1 is not
    // in the stream and keeps its 10.
    EXPECT_EQ(Read(map, "02000000 02000000 63000000 03000000 1E000000"), eMetaOp_Succeed);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[1], 10);
    EXPECT_EQ(map[2], 99);
    EXPECT_EQ(map[3], 30);

    Set<String> set;
    set.insert(String("b"));
    // The count says three, but "a" comes twice and "b" is already held, so the set ends with two.
    EXPECT_EQ(Read(set, "03000000 01000000 61 01000000 62 01000000 61"), eMetaOp_Succeed);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.Contains(String("a")));

    DArray<int> plain;
    plain.Add(5);
    EXPECT_EQ(Read(plain, "02000000 07000000 09000000"), eMetaOp_Succeed);
    EXPECT_EQ(std::vector<int>(plain.begin(), plain.end()), (std::vector<int>{5, 7, 9}));
}

TEST_F(ContainerSerializeTest, ZeroOrNegativeCountChangesNothing)
{
    DCArray<int> ints;
    ints.Add(4);
    EXPECT_EQ(Read(ints, "00000000"), eMetaOp_Succeed);
    // FEFFFFFF is -2 as a signed int. It succeeds as zero does, and the bytes after it are not
    // taken as an element.
    EXPECT_EQ(Read(ints, "FEFFFFFF 01000000"), eMetaOp_Succeed);
    EXPECT_EQ(ints.mSize, 1);
    Map<int, int> map;
    EXPECT_EQ(Read(map, "F0FFFFFF"), eMetaOp_Succeed);
    EXPECT_TRUE(map.empty());
}

// FFFFFF7F is 2147483647, the largest int, so memory must not be reserved from the count alone.
// The cases show two ways to fail: elements that take bytes are read until the stream ends, and
// the whole ones stay; elements that take none are refused by their count, because the stream
// would never stop them.
TEST_F(ContainerSerializeTest, AbsurdCountsFailWithoutLargeAllocation)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each builds its
        // own container and checks what is left in it.
        MetaOpResult (*run)(int64_t& heapGrowth);
        const char* line;
    };
    const Case cases[] = {
        {"int array",
         [](int64_t& growth) {
             DCArray<int> a;
             a.Add(5);
             // Taken after the first Add, so only what the read allocates is counted. The array is
             // still alive at the second measurement, so the memory it holds counts too.
             int64_t before = Heap::GetAllocatedBytes();
             // Eight bytes follow the count, enough for two ints. The third cannot be read, hence
             // "2 of 2147483647" in the message and a size of 1 + 2 = 3.
             MetaOpResult r = Read(a, "FFFFFF7F 01000000 02000000");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(a[0], 5);
             EXPECT_EQ(a.mSize, 3); // the two whole elements read stay after the first
             return r;
         },
         "DCArray<int>: stream ended after 2 of 2147483647 elements\n"},
        {"unstreamed array",
         [](int64_t& growth) {
             DCArray<Unstreamed> a;
             int64_t before = Heap::GetAllocatedBytes();
             // A count of 3 is accepted for this same type in the tests above, so it is the size
             // of the count that is refused here, and the array stays empty.
             MetaOpResult r = Read(a, "FFFFFF7F");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(a.mSize, 0);
             return r;
         },
         "DCArray<Unstreamed>: element count 2147483647 refused\n"},
        {"array of elements that read nothing",
         [](int64_t& growth) {
             DCArray<Hollow> a;
             a.Add(Hollow{4});
             int64_t before = Heap::GetAllocatedBytes();
             // Hollow has no flag to announce that its elements take no bytes, yet the count must
             // still be refused and the earlier element kept.
             MetaOpResult r = Read(a, "FFFFFF7F");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(a.mSize, 1);
             EXPECT_EQ(a[0].mValue, 4);
             return r;
         },
         "DCArray<Hollow>: element count 2147483647 refused\n"},
        {"map of keys and values that read nothing",
         [](int64_t& growth) {
             Map<Hollow, Hollow> m;
             m[Hollow{4}] = Hollow{5};
             int64_t before = Heap::GetAllocatedBytes();
             MetaOpResult r = Read(m, "FFFFFF7F");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(m.size(), 1u);
             // Indexing inserts a key that is missing, so the size has to be checked before this
             // line.
             EXPECT_EQ(m[Hollow{4}].mValue, 5);
             return r;
         },
         "Map<Hollow,Hollow,less<Hollow>>: element count 2147483647 refused\n"},
        {"set of elements that read nothing",
         [](int64_t& growth) {
             Set<Hollow> s;
             s.insert(Hollow{4});
             int64_t before = Heap::GetAllocatedBytes();
             MetaOpResult r = Read(s, "FFFFFF7F");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(s.size(), 1u);
             EXPECT_EQ(s.begin()->mValue, 4);
             return r;
         },
         "Set<Hollow,less<Hollow>>: element count 2147483647 refused\n"},
        {"map",
         [](int64_t& growth) {
             Map<int, int> m;
             m[1] = 1;
             int64_t before = Heap::GetAllocatedBytes();
             // One whole entry, 2 with 3, and then the key 4 without a value. The half-read entry
             // is not added: the map holds the earlier key 1 and the new key 2, and the message
             // counts one element.
             MetaOpResult r = Read(m, "FFFFFF7F 02000000 03000000 04000000");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(m.size(), 2u);
             EXPECT_EQ(m[1], 1);
             return r;
         },
         "Map<int,int,less<int>>: stream ended after 1 of 2147483647 elements\n"},
        {"set",
         [](int64_t& growth) {
             Set<String> s;
             int64_t before = Heap::GetAllocatedBytes();
             // The second string claims 2147483647 characters with a single byte behind it, so
             // string lengths have to be bounded as well as the element count. Only "a" goes in.
             MetaOpResult r = Read(s, "FFFFFF7F 01000000 61 FFFFFF7F 62");
             growth = Heap::GetAllocatedBytes() - before;
             EXPECT_EQ(s.size(), 1u);
             return r;
         },
         "Set<String,less<String>>: stream ended after 1 of 2147483647 elements\n"},
        {"truncated count",
         [](int64_t& growth) {
             DCArray<int> a;
             // Heap growth is not measured in this case. Two bytes are half a count, so the read
             // fails before it knows of any element.
             growth = 0;
             return Read(a, "0100");
         },
         "DCArray<int>: stream ended before the element count\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the comparison below sees the output of that case only.
        velmora_test::ConsoleCapture capture;
        int64_t growth = 0;
        EXPECT_EQ(c.run(growth), eMetaOp_Fail) << c.what;
        // The limit leaves room for small growth steps and is far below the roughly 8 GB that
        // 2147483647 ints would take.
        EXPECT_LT(growth, 64 * 1024) << c.what;
        EXPECT_EQ(capture.Text(), c.line) << c.what;
    }
}

// Types are also looked up by these names, so the spelling matters: no space after a comma, the
// ordering written out for Map and Set even when it is the default, and no std prefix.
TEST_F(ContainerSerializeTest, DescriptionsAndNames)
{
    MetaClassDescription* array = GetMetaClassDescription<DCArray<int>>();
    EXPECT_STREQ(array->mTypeName, "DCArray<int>");
    EXPECT_EQ(array->mFlags & eMetaClass_Container, uint32_t(eMetaClass_Container));
    std::vector<std::string> members;
    for (MetaMemberDescription* m = array->mFirstMember; m; m = m->mNext)
        members.emplace_back(m->mName);
    EXPECT_EQ(members, (std::vector<std::string>{"Baseclass_ContainerInterface", "mSize", "mCapacity"}));
    // With the base at offset 0, the address of the array is also the address of its
    // ContainerInterface.
    EXPECT_EQ(array->mFirstMember->mOffset, 0u);
    EXPECT_EQ(array->mFirstMember->mFlags, uint32_t(eMetaMember_BaseClass));
    EXPECT_EQ(array->mFirstMember->GetMemberTypeDescription(), GetMetaClassDescription<ContainerInterface>());

    // The extra parentheses keep the commas between template arguments from splitting the macro's
    // arguments.
    EXPECT_STREQ((GetMetaClassDescription<Map<String, int, std::less<String>>>()->mTypeName),
                 "Map<String,int,less<String>>");
    EXPECT_STREQ((GetMetaClassDescription<Set<String>>()->mTypeName), "Set<String,less<String>>");
    EXPECT_STREQ((GetMetaClassDescription<SArray<int, 3>>()->mTypeName), "SArray<int,3>");
    EXPECT_STREQ((GetMetaClassDescription<DArray<int>>()->mTypeName), "DArray<int>");
    // Holding elements does not imply the container flag: code that tests for it passes over
    // SArray and DArray.
    EXPECT_EQ((GetMetaClassDescription<SArray<int, 3>>()->mFlags & eMetaClass_Container), 0u);
    EXPECT_EQ((GetMetaClassDescription<DArray<int>>()->mFlags & eMetaClass_Container), 0u);

    MetaClassDescription* set = GetMetaClassDescription<Set<String>>();
    EXPECT_NE(set->GetOperation(eMetaOpSerialize), nullptr);
    // A set has no operation of its own for these two, so the outcome depends on the default that
    // the caller hands to PerformMetaOperation.
    EXPECT_EQ(set->GetOperation(eMetaOpObjectState), nullptr);
    EXPECT_EQ(set->GetOperation(eMetaOpEquivalence), nullptr);

    MetaClassDescription* base = GetMetaClassDescription<ContainerInterface>();
    // The base cannot be created through its description, so New answers null here.
    EXPECT_EQ(base->New(), nullptr);
    EXPECT_EQ(base->mFlags & eMetaClass_Container, 0u);
}

TEST_F(ContainerSerializeTest, InterfaceReportsTypesOnceDescribed)
{
    // Called for its effect alone: the container reports its key and element types once its own
    // type has been described.
    GetMetaClassDescription<Map<int, float>>();
    Map<int, float> map;
    map[12] = 1.5f;
    EXPECT_EQ(map.GetContainerDataClassDescription(), GetMetaClassDescription<float>());
    EXPECT_EQ(map.GetContainerKeyClassDescription(), GetMetaClassDescription<int>());
    // An element of a map is named by its key as text, so index 0 gives "12". An index past the
    // end gives an empty string.
    EXPECT_EQ(map.GetElementName(0), String("12"));
    EXPECT_TRUE(map.GetElementName(1).empty());

    GetMetaClassDescription<DCArray<float>>();
    DCArray<float> array;
    EXPECT_EQ(array.GetContainerDataClassDescription(), GetMetaClassDescription<float>());
    // An array has no keys, so null is a regular answer that callers must allow for.
    EXPECT_EQ(array.GetContainerKeyClassDescription(), nullptr);
}

TEST_F(ContainerSerializeTest, EquivalenceTable)
{
    // The capacity is varied apart from the values to show that it plays no part: {1, 2} set up
    // with 0 must equal {1, 2} set up with 30.
    auto array = [](std::initializer_list<int> values, int capacity) {
        DCArray<int> a;
        a.SetCapacity(capacity);
        for (int v : values)
            a.Add(v);
        return a;
    };
    // Callers read the finding; the answer of the operation carries none.
    auto equal = [](auto& a, auto& b) {
        using C = std::remove_reference_t<decltype(a)>;
        EquivalenceRequest request;
        // Starts as true, so the operation has to clear it when the two objects differ.
        request.mbEqual = !false;
        request.mpOther = &b;
        PerformMetaOperation(&a, GetMetaClassDescription<C>(), nullptr, eMetaOpEquivalence, &MetaOperation_Equivalence,
                             &request);
        return request.mbEqual;
    };
    DCArray<int> a12 = array({1, 2}, 0), b12 = array({1, 2}, 30), a13 = array({1, 3}, 0), a123 = array({1, 2, 3}, 0);
    DCArray<int> e1 = array({}, 0), e2 = array({}, 40);
    EXPECT_TRUE(equal(a12, b12));
    EXPECT_FALSE(equal(a12, a13));
    EXPECT_FALSE(equal(a12, a123));
    EXPECT_TRUE(equal(e1, e2));

    Map<int, String> m1, m2, m3, empty1, empty2;
    m1[1] = String("x");
    m2[1] = String("x");
    m3[1] = String("y");
    EXPECT_TRUE(equal(m1, m2));
    EXPECT_FALSE(equal(m1, m3));
    EXPECT_FALSE(equal(m1, empty1));
    EXPECT_TRUE(equal(empty1, empty2));

    // Sets keep the byte comparison of the set objects.
    Set<String> s1, s2;
    // Two empty sets already come out as different, so for sets a false answer does not mean that
    // the contents differ.
    EXPECT_FALSE(equal(s1, s2));
    EXPECT_TRUE(equal(s1, s1));
}

// A container's state is its elements folded one after another into the same running checksum,
// with neither count nor capacity mixed in. That is why an array and a set holding 1 and 2 give
// the same value as the two ints folded directly.
TEST_F(ContainerSerializeTest, ObjectStateFoldsEachElementByItsType)
{
    auto state = [](auto& container) {
        using C = std::remove_reference_t<decltype(container)>;
        ObjectStateAccumulator acc;
        // A start value other than zero shows that the operation continues from the checksum it is
        // given and does not begin anew.
        acc.mCrc = 0x1234;
        PerformMetaOperation(&container, GetMetaClassDescription<C>(), nullptr, eMetaOpObjectState,
                             &MetaOperation_ObjectState, &acc);
        return acc.mCrc;
    };
    int one = 1, two = 2;
    ObjectStateAccumulator direct;
    direct.mCrc = 0x1234;
    PerformMetaOperation(&one, GetMetaClassDescription<int>(), nullptr, eMetaOpObjectState, &MetaOperation_ObjectState,
                         &direct);
    PerformMetaOperation(&two, GetMetaClassDescription<int>(), nullptr, eMetaOpObjectState, &MetaOperation_ObjectState,
                         &direct);

    const uint8_t bytes[] = {1, 0, 0, 0, 2, 0, 0, 0};
    // Folding 1 and then 2 equals one CRC32 over their eight bytes, written here as ints are
    // stored with the low byte first.
    EXPECT_EQ(direct.mCrc, CRC32(0x1234, bytes, sizeof(bytes)));

    DCArray<int> array;
    array.Add(1);
    array.Add(2);
    Set<int> set;
    // Inserted as 2 and then 1, but a set is walked in ascending order, so it folds 1 first, as
    // the array does.
    set.insert(2);
    set.insert(1);
    EXPECT_EQ(state(array), direct.mCrc);
    EXPECT_EQ(state(set), direct.mCrc);

    DCArray<int> empty;
    // With no elements nothing is folded, and the start value comes back unchanged.
    EXPECT_EQ(state(empty), 0x1234u);

    // Texts hash by their contents, wherever their buffers live.
    Set<String> a, b;
    for (const char* t : {"a text long enough to leave the inline buffer", "another one, also quite long"}) {
        a.insert(String(t));
        b.insert(String(t));
    }
    EXPECT_EQ(state(a), state(b));
    b.insert(String("x"));
    EXPECT_NE(state(a), state(b));
}

TEST_F(ContainerSerializeTest, TextOperations)
{
    DCArray<int> array;
    array.Add(1);
    array.Add(2);
    String text("1,2,3");
    MetaClassDescription* type = GetMetaClassDescription<DCArray<int>>();
    // The numbers in the text are not turned into elements: the array ends up empty with a
    // capacity of 10, and the call still reports success.
    EXPECT_EQ(PerformMetaOperation(&array, type, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(array.mSize, 0);
    EXPECT_EQ(array.mCapacity, 10);

    String out("abc");
    // The string is left as it was, so success does not tell a caller that any text was produced.
    EXPECT_EQ(PerformMetaOperation(&array, type, nullptr, eMetaOpToString, nullptr, &out), eMetaOp_Succeed);
    EXPECT_EQ(out, String("abc"));

    Map<int, int> map;
    map[1] = 1;
    // Called directly on the base, the operation leaves the map's entry in place, whereas the
    // array above was emptied.
    EXPECT_EQ(
        ContainerInterface::MetaOperation_FromString(static_cast<ContainerInterface*>(&map), nullptr, nullptr, &text),
        eMetaOp_Succeed);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(ContainerInterface::MetaOperation_ScriptLock(&map, nullptr, nullptr, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(ContainerInterface::MetaOperation_ScriptUnlock(&map, nullptr, nullptr, nullptr), eMetaOp_Succeed);
}

TEST_F(ContainerSerializeTest, CollectTypedReachesEveryElement)
{
    // Describes the array type first, since the interface takes its element type from there.
    GetMetaClassDescription<DCArray<String>>();
    DCArray<String> array;
    array.Add(String("a"));
    array.Add(String("b"));
    CollectTypedInfo info(GetMetaClassDescription<String>());
    // The object travels as a void pointer, so the cast settles which address is passed: that of
    // the ContainerInterface part.
    EXPECT_EQ(ContainerInterface::MetaOperation_CollectTyped(static_cast<ContainerInterface*>(&array), nullptr, nullptr,
                                                             &info),
              eMetaOp_Succeed);
    // A fatal check, because the lines below read through this pointer and index the items.
    ASSERT_NE(info.mResults, nullptr);
    ASSERT_EQ(info.mResults->mSize, 2u);
    // The results are the addresses of the elements inside the array, not copies, so they hold
    // only while those elements stay where they are.
    EXPECT_EQ(info.mResults->mpItems[0], &array[0]);
    EXPECT_EQ(info.mResults->mpItems[1], &array[1]);
}

TEST_F(ContainerSerializeTest, ConvertFromCopiesIntoAnotherContainer)
{
    GetMetaClassDescription<DCArray<int>>();
    GetMetaClassDescription<Set<int>>();
    DCArray<int> source;
    for (int v : {3, 1, 3})
        source.Add(v);
    Set<int> target;
    target.insert(7);
    ConvertFromInfo info;
    info.mpFromObject = static_cast<ContainerInterface*>(&source);
    info.mpFromObjDescription = GetMetaClassDescription<DCArray<int>>();
    EXPECT_EQ(ContainerInterface::MetaOperation_ConvertFrom(static_cast<ContainerInterface*>(&target), nullptr, nullptr,
                                                            &info),
              eMetaOp_Succeed);
    // The target keeps its 7 and gains 1 and 3. The second 3 of the source is a duplicate and adds
    // nothing.
    EXPECT_EQ(std::vector<int>(target.begin(), target.end()), (std::vector<int>{1, 3, 7}));
}

// A text key becomes a Symbol key through the Symbol's own ConvertFrom, so no
// entry is dropped on the way.
TEST_F(ContainerSerializeTest, ConvertFromMakesSymbolKeysOfTextKeys)
{
    // The fixture registers scalar operations only; the conversion from text to Symbol needs the
    // engine types as well.
    RegisterEngineTypes<EngineLibrary::eMeta>();
    Map<String, int> source;
    source[String("Alpha")] = 1;
    source[String("beta")] = 2;
    Map<Symbol, int> target;
    ConvertFromInfo info;
    info.mpFromObject = static_cast<ContainerInterface*>(&source);
    info.mpFromObjDescription = GetMetaClassDescription<Map<String, int>>();
    EXPECT_EQ(ContainerInterface::MetaOperation_ConvertFrom(static_cast<ContainerInterface*>(&target), nullptr, nullptr,
                                                            &info),
              eMetaOp_Succeed);
    ASSERT_EQ(target.size(), 2u);
    // Looked up in a different case from the source key: symbols compare without regard to case,
    // so "Alpha" is found as "ALPHA".
    ASSERT_NE(target.Find(Symbol("ALPHA")), nullptr);
    EXPECT_EQ(*target.Find(Symbol("ALPHA")), 1);
    ASSERT_NE(target.Find(Symbol("Beta")), nullptr);
    EXPECT_EQ(*target.Find(Symbol("Beta")), 2);
}

TEST_F(ContainerSerializeTest, RegisteredInstancesAreFoundByName)
{
    // The types below are given by text alone, so nothing in this test describes them; this call
    // has to do it.
    RegisterContainerDescriptions();
    for (const char* name :
         {"ContainerInterface", "DCArray<unsigned long>", "DCArray<DCArray<String>>", "SArray<unsigned short,3>",
          "SArray<unsigned long,8>", "DArray<unsigned int>", "Map<int,String,less<int>>",
          "Map<Symbol,Symbol,less<Symbol>>", "Set<Symbol,less<Symbol>>", "Set<unsigned long,less<unsigned long>>"}) {
        MetaClassDescription* description = MetaClassDescription::FindByTypeName(String(name));
        // Stops the test on a name that is not found, before mTypeName is read through a null
        // pointer.
        ASSERT_NE(description, nullptr) << name;
        EXPECT_STREQ(description->mTypeName, name);
    }
}
