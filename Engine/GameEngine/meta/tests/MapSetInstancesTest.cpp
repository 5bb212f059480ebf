/*
 * Runs the map and set instances through their container interface and through the meta
 * operations, to pin down behaviour that stored data depends on. The helpers list the element
 * names by index, read a container from bytes and compare two containers; each fetches the class
 * description on the way. Covered are key order, repeated keys, equality, indexes outside the
 * range and the width of long elements.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStreamMemory.h"
#include "support/ByteWriter.h"

// The key orders, duplicates, equality and index walks of the registered map
// and set instances.
namespace map_set_instances {
namespace {

// Registers the meta types before each test, so the descriptions are in place when a container is
// read, written or compared.
class MapSetInstancesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

template <class C>
std::vector<std::string> Names(C& container)
{
    // Called for its effect alone: the description has to exist before the elements are asked for
    // their names.
    GetMetaClassDescription<C>();
    std::vector<std::string> names;
    ContainerInterface& items = container;
    for (int i = 0; i < items.GetNumElements(); ++i)
        names.emplace_back(items.GetElementName(i).c_str());
    return names;
}

template <class C>
MetaOpResult ReadInto(C& container, const std::vector<uint8_t>& bytes)
{
    // A stream built over existing bytes is read from; one built without arguments, as in the last
    // test, is written to.
    MetaStreamMemory stream(bytes.data(), bytes.size());
    return PerformMetaOperation(&container, GetMetaClassDescription<C>(), nullptr, eMetaOpSerialize, nullptr, &stream);
}

// The operation reports success for unequal containers too. The answer is in mbEqual, and the
// return value tells only whether the comparison ran.
template <class C>
bool Equal(C& a, C& b)
{
    EquivalenceRequest request;
    request.mpOther = &b;
    EXPECT_EQ(PerformMetaOperation(&a, GetMetaClassDescription<C>(), nullptr, eMetaOpEquivalence, nullptr, &request),
              eMetaOp_Succeed);
    return request.mbEqual;
}

} // namespace

// Byte order, case counting: "B" (0x42) before "a" (0x61), "a" before "ab".
TEST_F(MapSetInstancesTest, StringKeysRunInByteOrder)
{
    Map<String, int> map;
    map[String("ab")] = 3;
    map[String("a")] = 2;
    map[String("B")] = 1;
    EXPECT_EQ(Names(map), (std::vector<std::string>{"B", "a", "ab"}));
    // The set is filled in the same scrambled order as the map and must come out sorted the same
    // way.
    Set<String> set;
    set.insert(String("ab"));
    set.insert(String("a"));
    set.insert(String("B"));
    std::vector<std::string> order;
    for (const String& s : set)
        order.emplace_back(s.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab"}));
}

// Symbols go by their 64-bit value, not by their text.
TEST_F(MapSetInstancesTest, SymbolKeysRunInTheOrderOfTheirValues)
{
    const Symbol a("alpha"), b("beta");
    Map<Symbol, Symbol> map;
    map[b] = a;
    map[a] = b;
    // Which symbol comes first depends on the hash values, so the expected order is computed here
    // instead of written down.
    const bool alphaFirst = a.mCrc64 < b.mCrc64;
    ContainerInterface& items = map;
    ASSERT_EQ(items.GetNumElements(), 2);
    EXPECT_EQ(*static_cast<const Symbol*>(items.GetKey(0)), alphaFirst ? a : b);
    EXPECT_EQ(*static_cast<const Symbol*>(items.GetKey(1)), alphaFirst ? b : a);
}

// A key read twice keeps the value read last; a set keeps one of each.
TEST_F(MapSetInstancesTest, RepeatedKeysKeepTheLastValueAndSetsDropRepeats)
{
    velmora_test::ByteWriter bytes;
    // A count of 2, then the pairs "a" = 1 and "a" = 2. The second pair overwrites the first,
    // which leaves one entry.
    bytes.U32(2).Str("a").U32(1).Str("a").U32(2);
    Map<String, int> map;
    EXPECT_EQ(ReadInto(map, bytes.Get()), eMetaOp_Succeed);
    // The size is checked before the lookup below, because operator[] would add a missing key and
    // hide its absence.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[String("a")], 2);

    velmora_test::ByteWriter values;
    // A count of 3, then 3, 1 and 3. The repeat is dropped and the walk yields 1, 3.
    values.U32(3).U32(3).U32(1).U32(3);
    Set<int> set;
    EXPECT_EQ(ReadInto(set, values.Get()), eMetaOp_Succeed);
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{1, 3}));
}

TEST_F(MapSetInstancesTest, EqualityOfEmptyAndDifferingMaps)
{
    // a1 differs from a2 in the value alone and from b1 in the key alone, so both parts of an
    // entry must take part in the comparison.
    Map<String, int> empty, alsoEmpty, a1, a2, b1, a1Again;
    EXPECT_TRUE(Equal(empty, alsoEmpty));
    a1[String("a")] = 1;
    a2[String("a")] = 2;
    b1[String("b")] = 1;
    a1Again[String("a")] = 1;
    EXPECT_FALSE(Equal(a1, a2));
    EXPECT_FALSE(Equal(a1, b1));
    EXPECT_FALSE(Equal(a1, empty));
    EXPECT_TRUE(Equal(a1, a1Again));
}

// No walk by index passes the last entry.
TEST_F(MapSetInstancesTest, IndexWalksStopAtTheEnd)
{
    Map<String, float> map;
    GetMetaClassDescription<Map<String, float>>();
    map[String("x")] = 1.5f;
    map[String("y")] = 2.5f;
    ContainerInterface& items = map;
    EXPECT_EQ(items.GetElementName(1), String("y"));
    // With two entries, index 2 is one past the end: the name comes back empty and the pointers
    // null.
    EXPECT_EQ(items.GetElementName(2), String());
    EXPECT_EQ(items.GetElement(2), nullptr);
    EXPECT_EQ(items.GetKey(2), nullptr);
    // Removing at -1 or at the size does nothing.
    items.RemoveElement(-1);
    items.RemoveElement(2);
    EXPECT_EQ(map.size(), 2u);
    // A null value under a new key stores the default.
    const String key("z");
    // The key decides where the value goes, not the index: index 0 holds "x", yet "z" is added and
    // the size grows to 3.
    items.SetElement(0, &key, nullptr, nullptr);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[key], 0.0f);
    // Index 0 is the smallest key, "x", so "y" and "z" remain.
    items.RemoveElement(0);
    EXPECT_EQ(Names(map), (std::vector<std::string>{"y", "z"}));

    Set<String> set;
    set.insert(String("only"));
    ContainerInterface& members = set;
    EXPECT_EQ(members.GetElement(1), nullptr);
    members.RemoveElement(1);
    EXPECT_EQ(set.size(), 1u);
}

// "long" and "unsigned long" elements are four bytes on the wire, under
// their own names.
TEST_F(MapSetInstancesTest, LongElementsTakeFourBytes)
{
    DCArray<ULong32> words;
    words.Add(ULong32(0xDEADBEEFu));
    DCArray<Long32> signedWords;
    signedWords.Add(Long32(-2));
    auto write = [](auto& array) {
        // decltype(array) is a reference type here, and the description is registered for the
        // plain array type, so the reference is stripped.
        MetaStreamMemory stream;
        PerformMetaOperation(&array, GetMetaClassDescription<std::remove_reference_t<decltype(array)>>(), nullptr,
                             eMetaOpSerialize, nullptr, &stream);
        return stream.GetBytes();
    };
    // The count 1 in four bytes, then 0xDEADBEEF with its lowest byte first.
    EXPECT_EQ(write(words), (std::vector<uint8_t>{1, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}));
    // -2 is 0xFFFFFFFE in two's complement, so FE comes first.
    EXPECT_EQ(write(signedWords), (std::vector<uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    // mTypeName keeps the blank in "unsigned long"; the cleaned name from GetTypeName would not.
    EXPECT_STREQ(GetMetaClassDescription<DCArray<ULong32>>()->mTypeName, "DCArray<unsigned long>");
    EXPECT_STREQ(GetMetaClassDescription<DCArray<Long32>>()->mTypeName, "DCArray<long>");
}

} // namespace map_set_instances
