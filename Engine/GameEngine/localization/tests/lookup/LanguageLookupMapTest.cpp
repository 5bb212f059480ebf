/*
 * Checks how a map of dialog id sets turns a line id into the handle of a dialog, and how that map
 * is edited, stored and read back. The fixture leaves two dialogs loaded and two only named,
 * because the choice between several matching sets depends on whether their dialogs are loaded.
 * Lookup cases build a map with IDSet and MapOf and mostly ask through Found, which puts the plain
 * walk and the index side by side. Later cases write the map under its resource name and go
 * through the project-wide lookup, where the file must exist before the handle is asked for its
 * object. The last ones pin the stored bytes and type names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "localization/lookup/LanguageLookupMap.h"
#include "localization/lookup/LanguageRegister.h"
#include "meta/ContainerDescriptions.h"
#include "resource/ObjCacheMgr.h"
#include "resource/tests/MountedCacheTest.h"

namespace localization_test {
namespace {

// Four dialogs on disk: "loaded_a" and "loaded_b" taken through their
// handles, "cold_a" and "cold_b" named but never loaded.
class LanguageLookupMapTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    // The base goes first because the dialogs are written into its folder. The files must exist
    // before the GetObject calls below load two of them.
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        for (const char* name : {"loaded_a.dlog", "loaded_b.dlog", "cold_a.dlog", "cold_b.dlog"}) {
            Dlg dlg;
            dlg.mName = name;
            ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &dlg, GetMetaClassDescription<Dlg>()));
        }
        // Making a handle from a name does not load the dialog; GetObject does. The four
        // assertions below hold the split between loaded and cold that the preference cases rest
        // on, so calling GetObject on a cold handle here would change their results.
        mLoadedA = Handle<Dlg>("loaded_a.dlog");
        mLoadedB = Handle<Dlg>("loaded_b.dlog");
        mColdA = Handle<Dlg>("cold_a.dlog");
        mColdB = Handle<Dlg>("cold_b.dlog");
        ASSERT_NE(mLoadedA.GetObject(), nullptr);
        ASSERT_NE(mLoadedB.GetObject(), nullptr);
        ASSERT_FALSE(mColdA.IsLoaded());
        ASSERT_FALSE(mColdB.IsLoaded());
    }

    // The handles are members and would outlive this call, so they are let go before the base
    // takes down what its SetUp built.
    void TearDown() override
    {
        mLoadedA.Clear();
        mLoadedB.Clear();
        mColdA.Clear();
        mColdB.Clear();
        MountedCacheTest::TearDown();
    }

    // The range includes both ends, so 0 and 0 is not an empty range: a set made only for its
    // single ids, such as IDSet(dlg, 0, 0, {15}), also holds id 0.
    static LanguageLookupMap::DlgIDSet IDSet(const Handle<Dlg>& dlg, uint32_t min, uint32_t max,
                                             std::initializer_list<uint32_t> ids = {})
    {
        LanguageLookupMap::DlgIDSet set;
        set.mIDRange = TRange<ULong32>{min, max};
        for (uint32_t id : ids)
            set.mAdditionalIDs.insert(ULong32(id));
        set.mhDlg = dlg;
        return set;
    }

    // Sets are added in the order given, and that order decides between matches of equal rank, so
    // the arguments of a case cannot be reordered freely.
    static LanguageLookupMap MapOf(std::initializer_list<LanguageLookupMap::DlgIDSet> sets)
    {
        LanguageLookupMap map;
        for (const LanguageLookupMap::DlgIDSet& set : sets)
            map.mIDSets.Add(set);
        return map;
    }

    // The plain walk's answer; the index of a fresh copy must agree.
    static std::string Found(const LanguageLookupMap& map, uint32_t id)
    {
        // The name is copied into a std::string at once, so the comparison below does not depend
        // on how long the returned handle lives.
        const std::string plain = map.FindDlg(id).GetObjectName().c_str();
        const LanguageLookupMap copy = map;
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning
        // void. A mismatch is reported with its id and the walk's answer still goes back to the
        // caller.
        EXPECT_EQ(std::string(copy.FindDlgIndexed(id).GetObjectName().c_str()), plain) << "indexed, id " << id;
        return plain;
    }

    Handle<Dlg> mLoadedA, mLoadedB, mColdA, mColdB;
};

// Id 15 lies in 10..20 and in 15..30. Both dialogs are loaded, so the earlier set decides.
TEST_F(LanguageLookupMapTest, TwoLoadedRangesGiveTheFirstSet)
{
    EXPECT_EQ(Found(MapOf({IDSet(mLoadedA, 10, 20), IDSet(mLoadedB, 15, 30)}), 15), "loaded_a.dlog");
}

// The cold range 10..20 comes first and holds 15, yet the later set answers: a match whose dialog
// is not loaded must not end the search.
TEST_F(LanguageLookupMapTest, ALoadedSingleIdWinsOverAColdRange)
{
    EXPECT_EQ(Found(MapOf({IDSet(mColdA, 10, 20), IDSet(mLoadedB, 0, 0, {15})}), 15), "loaded_b.dlog");
}

// Among cold ranges the later set replaces the earlier: 15 lies in 10..20 and 12..30 and gives the
// second, while 11 lies only in the first. The loaded set 40..50 holds neither id, so being loaded
// gains it nothing.
TEST_F(LanguageLookupMapTest, TwoColdRangesGiveTheLastMatch)
{
    const LanguageLookupMap map = MapOf({IDSet(mColdA, 10, 20), IDSet(mColdB, 12, 30), IDSet(mLoadedA, 40, 50)});
    EXPECT_EQ(Found(map, 15), "cold_b.dlog");
    EXPECT_EQ(Found(map, 11), "cold_a.dlog");
    // The caller loads what it is given; nothing here does.
    EXPECT_FALSE(mColdB.IsLoaded());
}

// Id 7 is a single id of one set and inside 5..9 of the other. Both orders are tried because the
// last cold range wins among ranges; with the range placed second, a plain last-match rule would
// give cold_a.
TEST_F(LanguageLookupMapTest, AColdSingleIdWinsOverAColdRange)
{
    EXPECT_EQ(Found(MapOf({IDSet(mColdB, 0, 0, {7})}), 7), "cold_b.dlog");
    EXPECT_EQ(Found(MapOf({IDSet(mColdA, 5, 9), IDSet(mColdB, 0, 0, {7})}), 7), "cold_b.dlog");
    EXPECT_EQ(Found(MapOf({IDSet(mColdB, 0, 0, {7}), IDSet(mColdA, 5, 9)}), 7), "cold_b.dlog");
}

// With min 20 and max 10 no id can be at least min and at most max, so ids outside, at and between
// the two ends all find nothing, even though the dialog is loaded.
TEST_F(LanguageLookupMapTest, NoSetOrAnUpsideDownRangeFindsNothing)
{
    EXPECT_EQ(Found(MapOf({}), 15), "");
    EXPECT_EQ(MapOf({}).FindDlg(0), Handle<Dlg>());
    const LanguageLookupMap upsideDown = MapOf({IDSet(mLoadedA, 20, 10)});
    for (uint32_t id : {9u, 10u, 15u, 20u, 21u})
        EXPECT_EQ(Found(upsideDown, id), "") << id;
    // The default range holds the id 0 only.
    const LanguageLookupMap defaults = MapOf({IDSet(mLoadedA, 0, 0)});
    EXPECT_EQ(Found(defaults, 0), "loaded_a.dlog");
    EXPECT_EQ(Found(defaults, 1), "");
    // The largest id is still inside the range. An index that kept the end as max + 1 would wrap
    // to 0 and lose it.
    EXPECT_EQ(Found(MapOf({IDSet(mLoadedA, 0, 0xFFFFFFFFu)}), 0xFFFFFFFFu), "loaded_a.dlog");
}

// With false an unknown dialog gives null and adds nothing; with true it gets a new set with range
// 0..0 and no single ids.
TEST_F(LanguageLookupMapTest, FindOrAddIDSetFindsByHandleAndAppends)
{
    LanguageLookupMap map;
    EXPECT_EQ(map.FindOrAddIDSet(mColdA, false), nullptr);
    LanguageLookupMap::DlgIDSet* added = map.FindOrAddIDSet(mColdA, true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mhDlg, mColdA);
    EXPECT_EQ(uint32_t(added->mIDRange.min), 0u);
    EXPECT_EQ(uint32_t(added->mIDRange.max), 0u);
    EXPECT_TRUE(added->mAdditionalIDs.empty());
    // Handles compare by name without regard to case, so the upper-case name finds the set already
    // there instead of adding a second.
    EXPECT_EQ(map.FindOrAddIDSet(Handle<Dlg>("COLD_A.dlog"), true), added);
    for (int i = 0; i < 5; ++i)
        map.FindOrAddIDSet(Handle<Dlg>(String("extra") + String(i) + ".dlog"), true);
    EXPECT_EQ(map.mIDSets.GetSize(), 6);
    // Five more sets may have made the array move its elements, so the result is compared with the
    // current address of element 0 and not with the older pointer.
    EXPECT_EQ(map.FindOrAddIDSet(mColdA, false), &map.mIDSets[0]);
}

// Rebuilding leaves a set at 0..0 with no single ids but keeps it in the array. A dialog without a
// set gets an empty one appended, hence two sets at the end.
TEST_F(LanguageLookupMapTest, RebuildEmptiesTheSetOfTheDialog)
{
    LanguageLookupMap map = MapOf({IDSet(mLoadedA, 3, 9, {12, 14})});
    map.RebuildIDSet(mLoadedA);
    map.RebuildIDSet(Handle<Dlg>("missing.dlog"));
    ASSERT_EQ(map.mIDSets.GetSize(), 2);
    for (const LanguageLookupMap::DlgIDSet& set : map.mIDSets) {
        EXPECT_EQ(uint32_t(set.mIDRange.min), 0u);
        EXPECT_EQ(uint32_t(set.mIDRange.max), 0u);
        EXPECT_TRUE(set.mAdditionalIDs.empty());
    }
    EXPECT_EQ(map.mIDSets[1].mhDlg.GetObjectName(), "missing.dlog");
}

// The file is written before the first request for the map, since GetObject loads it from there.
TEST_F(LanguageLookupMapTest, TheProjectMapLoadsFromItsFileAndFindsTheDialog)
{
    LanguageLookupMap map = MapOf({IDSet(mColdA, 100, 199, {7}), IDSet(mLoadedB, 200, 299, {1000, 5})});
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(LanguageLookupMap::kResourceName), &map,
                                            GetMetaClassDescription<LanguageLookupMap>()));
    const Handle<LanguageLookupMap> handle = GetLanguageLookupMap();
    EXPECT_TRUE(handle.GetObjectName().IsEqualNoCase("LanguageLookup.llm"));
    const LanguageLookupMap* read = handle.GetObject();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mIDSets.GetSize(), 2);
    EXPECT_EQ(uint32_t(read->mIDSets[1].mIDRange.max), 299u);
    EXPECT_EQ(read->mIDSets[1].mAdditionalIDs, (Set<ULong32>{ULong32(5), ULong32(1000)}));
    // 1000 is outside 200..299 and is found as a single id; 150 is found by the range 100..199. 99
    // sits just below that range and in no list, so it gives the empty handle.
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(1000).GetObjectName(), "loaded_b.dlog");
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(150).GetObjectName(), "cold_a.dlog");
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(99), Handle<Dlg>());
}

TEST_F(LanguageLookupMapTest, WithoutAMapFileTheAnswerIsEmptyAndSilent)
{
    // Cleared first, so that only lines logged by the lookups below are counted. The question is
    // asked twice because the second call meets the record of the first failure.
    mCapture.Clear();
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(15), Handle<Dlg>());
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(15), Handle<Dlg>());
    EXPECT_EQ(GetLanguageLookupMap().GetObject(), nullptr);
    EXPECT_TRUE(mCapture.Lines().empty()) << ::testing::PrintToString(mCapture.Lines());
}

// A lookup that found no map remembers it (no disk, no record) only until
// the mounted content changes: a map written afterwards is found.
TEST_F(LanguageLookupMapTest, AMapWrittenAfterALookupFoundNoneIsFound)
{
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(150), Handle<Dlg>());
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(150), Handle<Dlg>());
    LanguageLookupMap map = MapOf({IDSet(mColdA, 100, 199)});
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(LanguageLookupMap::kResourceName), &map,
                                            GetMetaClassDescription<LanguageLookupMap>()));
    // The next frame: its cache update lets the record of the failed look go.
    ObjCacheMgr::GetGlobal()->Update();
    EXPECT_EQ(LanguageLookupMap::FindDlgOfLine(150).GetObjectName(), "cold_a.dlog");
}

// Overlapping ranges, singles in several sets and id 0, through the walk and
// the index alike.
TEST_F(LanguageLookupMapTest, TheIndexGivesTheWalksAnswerForEveryId)
{
    // The sets overlap on purpose. 40 is a single id of two cold sets and goes to the later; 50 is
    // one of two loaded sets and goes to the earlier. 15 lies in a cold and a loaded range and
    // goes to the loaded one. 60 is found although its set's range is upside down, as single ids
    // do not depend on the range.
    const LanguageLookupMap map =
        MapOf({IDSet(mColdA, 10, 20, {5, 40}), IDSet(mColdB, 0, 0, {40, 7}), IDSet(mLoadedA, 15, 30, {50}),
               IDSet(mLoadedB, 30, 10, {50, 60}), IDSet(mColdB, 0, 0)});
    // Entry i is the answer for ids[i]. The loop below runs over ids, so both arrays must keep the
    // same length.
    const char* const expected[] = {"cold_b.dlog",   "",
                                    "cold_a.dlog",   "cold_b.dlog",
                                    "cold_a.dlog",   "loaded_a.dlog",
                                    "loaded_a.dlog", "cold_b.dlog",
                                    "loaded_a.dlog", "loaded_b.dlog"};
    const uint32_t ids[] = {0, 1, 5, 7, 10, 15, 30, 40, 50, 60};
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(Found(map, ids[i]), expected[i]) << ids[i];
}

// Each set: min, max, the single ids' count and ids, then the handle.
TEST_F(LanguageLookupMapTest, ASetIsStoredAsItsRangeItsIdsAndItsHandle)
{
    LanguageLookupMap map = MapOf({IDSet(mColdA, 0x01020304, 0x0A0B0C0D, {9, 2})});
    // Numbers are little-endian and each block size counts its own four bytes. The ids' block is 4
    // + 4 + 2 * 4 = 16 (0x10), the handle's is 4 + 4 + 11 = 19 (0x13), and the array's is 4 + 4 +
    // 8 + 16 + 19 = 51 (0x33). The range has no block of its own. The ids are given as 9, 2 and
    // stored in ascending order.
    const std::vector<uint8_t> expected = {
        0x33, 0,   0,   0,                                                               // the array's block
        1,    0,   0,   0,                                                               // one set
        4,    3,   2,   1,   0x0D, 0x0C, 0x0B, 0x0A,                                     // min, max
        0x10, 0,   0,   0,   2,    0,    0,    0,    2,   0,   0,   0,   9,   0,   0, 0, // the ids' block, count, ids
        0x13, 0,   0,   0,   11,   0,    0,    0,    'c', 'o', 'l', 'd', '_', 'a',       // the handle's block and name
        '.',  'd', 'l', 'o', 'g'};
    EXPECT_EQ(velmora_test::PayloadOf(map), expected);
}

// A read appends the stored sets to those already held.
TEST_F(LanguageLookupMapTest, AWrittenMapReadsBackEqualAndAReadAppendsToTheSetsThere)
{
    LanguageLookupMap written = MapOf({IDSet(mColdA, 10, 20, {3, 1, 40}), IDSet(mColdB, 0, 0)});
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("LanguageLookup.llm"), &written,
                                            GetMetaClassDescription<LanguageLookupMap>()));
    LanguageLookupMap* loaded = GetLanguageLookupMap().GetObject();
    ASSERT_NE(loaded, nullptr);
    // Comparing payloads checks each stored field and the order of the sets in one step.
    EXPECT_EQ(velmora_test::PayloadOf(*loaded), velmora_test::PayloadOf(written));

    // One set is already held, so two stored sets must make three, with the held one first.
    LanguageLookupMap into = MapOf({IDSet(mLoadedA, 7, 8, {9})});
    MetaStream stream;
    ASSERT_TRUE(stream.Open(FolderFile("LanguageLookup.llm"), MetaStream::eMetaStream_Read, 0));
    PerformMetaOperation(&into, GetMetaClassDescription<LanguageLookupMap>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &stream);
    stream.Close();
    LanguageLookupMap expected =
        MapOf({IDSet(mLoadedA, 7, 8, {9}), IDSet(mColdA, 10, 20, {3, 1, 40}), IDSet(mColdB, 0, 0)});
    EXPECT_EQ(velmora_test::PayloadOf(into), velmora_test::PayloadOf(expected));
}

// The names are pinned as literal text, including "unsigned long" for ULong32, which the payload
// above stores in four bytes. Renaming a C++ type must not change them.
TEST_F(LanguageLookupMapTest, TheDescriptionsCarryTheirStoredNames)
{
    EXPECT_STREQ(GetMetaClassDescription<LanguageLookupMap>()->mExtension, "llm");
    EXPECT_STREQ(GetMetaClassDescription<LanguageLookupMap::DlgIDSet>()->mTypeName, "LanguageLookupMap::DlgIDSet");
    EXPECT_STREQ(GetMetaClassDescription<DCArray<LanguageLookupMap::DlgIDSet>>()->mTypeName,
                 "DCArray<LanguageLookupMap::DlgIDSet>");
    EXPECT_STREQ(GetMetaClassDescription<Set<ULong32>>()->mTypeName, "Set<unsigned long,less<unsigned long>>");
    EXPECT_STREQ(GetMetaClassDescription<TRange<ULong32>>()->mTypeName, "TRange<unsigned long>");
    EXPECT_STREQ(GetMetaClassDescription<LanguageRegister>()->mExtension, "lanreg");
}

} // namespace
} // namespace localization_test
