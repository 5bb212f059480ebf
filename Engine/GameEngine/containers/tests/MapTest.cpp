/*
 * Tests Map as an ordered table, both directly and through the index-based ContainerInterface.
 * Entries are numbered in key order, so an index passed to the interface refers to sorted position
 * and not to insertion order. Other tests cover key text supplied by a reflection seam,
 * independence of copies, and the return of memory to the heap and block pools.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/Map.h"
#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace {

template <class M>
std::vector<std::string> StringKeys(const M& m)
{
    std::vector<std::string> keys;
    for (const auto& [k, v] : m)
        keys.emplace_back(k.c_str());
    return keys;
}

} // namespace

TEST(MapTest, StringKeysOrderBytewiseCaseSensitiveShorterFirst)
{
    Map<String, int> m;
    // Bytes compare as unsigned values: "B" (0x42) precedes "a" (0x61), and the text starting with
    // 0xC3 comes last, where a signed comparison would put it first. A prefix sorts before the
    // longer text, so "a" precedes "aB".
    for (const char* k : {"b", "B", "a", "ab", "", "\xC3\xA9", "Z", "aB"})
        m[String(k)] = 1;
    EXPECT_EQ(StringKeys(m), (std::vector<std::string>{"", "B", "Z", "a", "aB", "ab", "b", "\xC3\xA9"}));
}

TEST(MapTest, SymbolKeysOrderByUnsignedHash)
{
    Map<Symbol, int> m;
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    for (const char* n : names)
        m[Symbol(n)] = 0;
    std::vector<uint64_t> hashes;
    for (const auto& [k, v] : m)
        hashes.push_back(k.mCrc64);
    ASSERT_EQ(hashes.size(), 6u);
    // Strictly rising values show both the order and that no two names share a hash.
    for (size_t i = 1; i < hashes.size(); ++i)
        EXPECT_LT(hashes[i - 1], hashes[i]);

    // A key with the top bit set sorts after every smaller value.
    Map<Symbol, int> edge;
    Symbol high, low;
    high.mCrc64 = 0x8000000000000000ull;
    low.mCrc64 = 0x7FFFFFFFFFFFFFFFull;
    edge[high] = 1;
    edge[low] = 2;
    EXPECT_EQ(edge.begin()->first.mCrc64, low.mCrc64);
}

TEST(MapTest, InterfaceEditsTable)
{
    Map<int, String> m;
    ContainerInterface& ci = m;
    int k5 = 5, k1 = 1, k9 = 9;
    String hello("hello");

    ci.SetElement(77, &k5, nullptr, nullptr); // index ignored, default value stored
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[5].empty());
    ci.InsertElement(0, &k5, &hello, nullptr); // replaces, adds nothing
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m[5], hello);
    ci.InsertElement(0, &k1, &hello, nullptr);
    ci.InsertElement(0, &k9, nullptr, nullptr);
    // The keys are now 1, 5 and 9, so index 0 is key 1 and index 2 is key 9, although 5 was stored
    // first.
    EXPECT_EQ(ci.GetNumElements(), 3);
    EXPECT_EQ(*static_cast<const int*>(ci.GetKey(0)), 1);
    EXPECT_EQ(*static_cast<const int*>(ci.GetKey(-1)), 1); // no steps: the first entry
    EXPECT_EQ(*static_cast<const int*>(ci.GetKey(2)), 9);
    EXPECT_EQ(ci.GetKey(3), nullptr);
    EXPECT_EQ(ci.GetElement(3), nullptr);
    EXPECT_TRUE(ci.GetElementName(3).empty());
    ci.SetElement(0, nullptr, &hello, nullptr); // no key: nothing to store
    EXPECT_EQ(ci.GetNumElements(), 3);

    // Neither call changes the table: the three entries stay.
    ci.ClearElements();
    ci.AllocateElements(10);
    EXPECT_EQ(ci.GetNumElements(), 3);

    // Removal ignores an index outside 0 to 2, although GetKey takes -1 as the first entry.
    ci.RemoveElement(-1);
    ci.RemoveElement(3);
    EXPECT_EQ(ci.GetNumElements(), 3);
    ci.RemoveElement(0);
    EXPECT_EQ(m.count(1), 0u);
    EXPECT_EQ(m.size(), 2u);
    EXPECT_TRUE(ci.IsKeyed());
}

TEST(MapTest, BoolValuesDefaultFalse)
{
    Map<int, bool> m;
    int k = 3;
    bool yes = true;
    m.InsertElement(0, &k, &yes, nullptr);
    // A null value overwrites the stored true with the default false; it does not mean "leave as
    // it is".
    m.SetElement(0, &k, nullptr, nullptr);
    EXPECT_FALSE(m[3]);
}

TEST(MapTest, FindAndCopy)
{
    Map<int, int> m;
    m[2] = 20;
    EXPECT_EQ(*m.Find(2), 20);
    EXPECT_EQ(m.Find(3), nullptr);
    Map<int, int> copy(m);
    copy[3] = 30;
    EXPECT_EQ(m.size(), 1u);
    Map<int, int>& alias = copy;
    // The alias refers to copy itself, so this is a self-assignment that must keep both entries.
    copy = alias;
    EXPECT_EQ(copy.size(), 2u);
    m = copy;
    EXPECT_EQ(m.size(), 2u);
}

// Key texts as reflection gives them.
class DecimalKeys : public MetaTypeSeam<int> {
public:
    bool ToString(const int& v, String& out) override
    {
        out = String(std::to_string(v).c_str());
        return true;
    }
};

TEST(MapTest, WalkIsNamedThroughKeyText)
{
    DecimalKeys keys;
    // Declared after keys, so it is destroyed first and the seam never outlives the object it was
    // given.
    ScopedSeam<MetaTypeSeam<int>> install(&keys);
    Map<int, int> m;
    m[12] = 1;
    m[-3] = 2;
    EXPECT_EQ(m.GetElementName(0), String("-3"));
    void* it = m.CreateIterator();
    EXPECT_EQ(m.GetIteratorElementName(it), String("-3"));
    // The walk follows key order, -3 then 12. IteratorNext returns true while it reaches another
    // entry and false after the last.
    ASSERT_TRUE(m.IteratorNext(it));
    EXPECT_EQ(m.GetIteratorElementName(it), String("12"));
    EXPECT_FALSE(m.IteratorNext(it));
}

TEST(MapTest, HeapReturnsToBaselineAfterInterfaceDelete)
{
    int64_t before = Heap::GetAllocatedBytes();
    ContainerInterface* ci = new Map<int, int>();
    for (int k = 0; k < 50; ++k)
        ci->SetElement(0, &k, &k, nullptr);
    // Deleting through the interface pointer has to run the Map's own destructor, or the 50
    // entries would stay allocated and the byte counts would differ.
    delete ci;
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(MapTest, NodesComeFromTheBlockPools)
{
    // Sums the used bytes over the linked list of pools, so the test need not know which pool
    // serves a node.
    auto poolBytes = [] {
        size_t used = 0;
        for (BlockPool* pool = BlockPool::GetFirstPool(); pool; pool = pool->GetNextPool())
            used += pool->GetUsedBytes();
        return used;
    };
    size_t before = poolBytes();
    {
        Map<int, int> m;
        for (int k = 0; k < 10; ++k)
            m[k] = k;
        // Only a lower bound can be asserted, because a node may hold more than its key and value.
        EXPECT_GE(poolBytes(), before + 10 * sizeof(std::pair<const int, int>));
    }
    EXPECT_EQ(poolBytes(), before);
}
