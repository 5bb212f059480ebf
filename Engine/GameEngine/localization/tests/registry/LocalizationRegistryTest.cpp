/*
 * Checks the registry that gives each localization name a small index, and how it is stored. Two
 * maps, name to index and index to name, must mirror each other; Add keeps them in step, while
 * Holding fills them by hand to set up any state. The plain cases cover adding and looking up. The
 * file cases write a registry and read it into another, where the read replaces what was held and
 * drops entries that break the rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dlg/localization/LocalizationRegistry.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "resource/tests/MountedCacheTest.h"

namespace localization_test {
namespace {

// Goes round Add, so a case can leave gaps or use indices that Add would not give, such as 30 or
// -1. Names and indices must each be distinct, or the maps stop mirroring each other.
LocalizationRegistry Holding(std::initializer_list<std::pair<const char*, int>> entries)
{
    LocalizationRegistry registry;
    for (const auto& [name, index] : entries) {
        registry.mFlagIndexMap[String(name)] = index;
        registry.mFlagIndexMapReverse[index] = String(name);
    }
    return registry;
}

// The gap at 2 is filled first; 0 to 3 are then taken, so the next name gets 4.
TEST(LocalizationRegistryTest, AddTakesTheLowestFreeIndex)
{
    LocalizationRegistry registry = Holding({{"a", 0}, {"b", 1}, {"d", 3}});
    EXPECT_EQ(registry.Add("c"), 2);
    EXPECT_EQ(registry.Add("e"), 4);
    EXPECT_EQ(registry.GetIndex("c"), 2);
    EXPECT_EQ(registry.GetName(2), "c");
    // A known name keeps its index.
    EXPECT_EQ(registry.Add("b"), 1);
    EXPECT_EQ(registry, Holding({{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}}));
}

// The 24 names take 0 to 23 in order. One more gives -1 and must leave no half entry in either
// map, hence the comparison with the copy and both sizes.
TEST(LocalizationRegistryTest, AFullRegistryRefusesAndChangesNothing)
{
    LocalizationRegistry registry;
    for (int i = 0; i < LocalizationRegistry::kMaxLocalizations; ++i)
        EXPECT_EQ(registry.Add(String("loc") + String(unsigned(i))), i);
    const LocalizationRegistry before = registry;
    EXPECT_EQ(registry.Add("one too many"), -1);
    EXPECT_EQ(registry, before);
    EXPECT_EQ(registry.mFlagIndexMap.size(), 24u);
    EXPECT_EQ(registry.mFlagIndexMapReverse.size(), 24u);
}

TEST(LocalizationRegistryTest, LookupsAreExactAndAbsentAnswersAreEmpty)
{
    LocalizationRegistry registry = Holding({{"dlc1", 5}});
    EXPECT_EQ(registry.GetIndex("DLC1"), -1);
    EXPECT_EQ(registry.GetIndex("dlc"), -1);
    // The addresses are compared: an unknown index gives a reference to the one shared empty
    // string, not to a temporary or a newly made map entry.
    EXPECT_EQ(&registry.GetName(4), &String::Empty());
    registry.Clear();
    EXPECT_TRUE(registry.mFlagIndexMap.empty());
    EXPECT_TRUE(registry.mFlagIndexMapReverse.empty());
    // Clear forgets the old index too: dlc1 had 5 and now takes the lowest free one, 0.
    EXPECT_EQ(registry.Add("dlc1"), 0);
}

class LocalizationRegistryFileTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    // Returns void because ASSERT_TRUE needs it. A failure there leaves only this helper, and the
    // calling case goes on.
    void Write(LocalizationRegistry& registry, const std::string& name)
    {
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile(name), &registry, GetMetaClassDescription<LocalizationRegistry>()));
    }

    // Returns the result of the operation, so the stream is checked with EXPECT, which does not
    // leave the function. What the registry held before the call is up to the case.
    MetaOpResult Read(LocalizationRegistry& registry, const std::string& name)
    {
        MetaStream stream;
        EXPECT_TRUE(stream.Open(FolderFile(name), MetaStream::eMetaStream_Read));
        return PerformMetaOperation(&registry, GetMetaClassDescription<LocalizationRegistry>(), nullptr,
                                    eMetaOpSerialize, &MetaOperation_Serialize, &stream);
    }
};

// The entry "stale" must be gone after the read, since a read replaces and does not merge. 23 is
// the highest valid index.
TEST_F(LocalizationRegistryFileTest, AWrittenRegistryReadsBackEqualAndReplacesWhatWasHeld)
{
    LocalizationRegistry registry = Holding({{"dlc1", 0}, {"commentary", 7}, {"a b", 23}});
    Write(registry, "registry.bin");
    LocalizationRegistry read = Holding({{"stale", 2}});
    EXPECT_EQ(Read(read, "registry.bin"), eMetaOp_Succeed);
    EXPECT_EQ(read, registry);
    EXPECT_TRUE(mCapture.Lines().empty());
}

// The two maps as stored: names with their indices, then indices with their
// names.
TEST_F(LocalizationRegistryFileTest, ThePayloadIsBothMapsInOrder)
{
    LocalizationRegistry registry = Holding({{"b", 1}, {"a", 4}});
    std::vector<uint8_t> bytes = velmora_test::PayloadOf(registry);
    // A count of 2, then for each entry the length of the name, its letters and the index. The
    // entries are ordered by name here and by index in the second list, so "a" with 4 comes first
    // here and last there.
    const std::vector<uint8_t> names = {2, 0, 0, 0, 1, 0, 0, 0, 'a', 4, 0, 0, 0, 1, 0, 0, 0, 'b', 1, 0, 0, 0};
    const std::vector<uint8_t> indices = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b', 4, 0, 0, 0, 1, 0, 0, 0, 'a'};
    // Searched for instead of compared whole, so the case says nothing about the bytes around the
    // two maps.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), names.begin(), names.end()), bytes.end());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), indices.begin(), indices.end()), bytes.end());
}

// Stored entries outside 0..23, or that the other map does not mirror,
// would shift a tag's bits out of range: they go, with one line.
TEST_F(LocalizationRegistryFileTest, EntriesWithABadIndexOrNoMirrorAreDroppedWithOneLine)
{
    // 30 and -1 lie outside the range, while 0 and 23 are its two ends and stay. Index 30 would
    // need bit 38 of a 32-bit tag.
    LocalizationRegistry bad = Holding({{"good", 0}, {"late", 30}, {"negative", -1}, {"also good", 23}});
    bad.mFlagIndexMap[String("unmirrored")] = 5;
    // Both maps know index 6 but under different names, so neither side can be trusted and both
    // go.
    bad.mFlagIndexMap[String("disagrees")] = 6;
    bad.mFlagIndexMapReverse[6] = String("someone else");
    Write(bad, "bad.bin");
    mCapture.Clear(); // the write reads its file back
    LocalizationRegistry read;
    // Dropping entries does not fail the read; the good ones are kept.
    EXPECT_EQ(Read(read, "bad.bin"), eMetaOp_Succeed);
    EXPECT_EQ(read, Holding({{"good", 0}, {"also good", 23}}));
    // Four names are dropped, yet the read logs a single line, which names the file.
    ASSERT_EQ(mCapture.Lines().size(), 1u) << ::testing::PrintToString(mCapture.Lines());
    const std::string line = mCapture.Lines()[0].text;
    EXPECT_NE(line.find("bad.bin"), std::string::npos) << line;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("Warning, ", 0), 0u) << line;
}

} // namespace
} // namespace localization_test
