/*
 * Tests the map that ties each dialog handle to the text ids belonging to it, held as a range plus
 * a set of additional ids. One test works on the records in memory, finding, adding and rebuilding
 * them by handle; the other writes a map into the mounted folder and reads it back, once through
 * the map's own handle and once by serializing onto a map that already has a record. Record and
 * ExpectEqual build and compare single records for the second test.
 */
#include <gtest/gtest.h>

#include "dlg/localization/LanguageLookupMap.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "resource/tests/MountedCacheTest.h"

namespace {

class LanguageLookupMapTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    static LanguageLookupMap::DlgIDSet Record(uint32_t min, uint32_t max, std::initializer_list<uint32_t> ids,
                                              const char* dlg)
    {
        LanguageLookupMap::DlgIDSet record;
        record.mIDRange = TRange<ULong32>{min, max};
        // The ids go into a set, so the order they are listed in does not matter: {3, 1, 40} and
        // {1, 3, 40} give the same record.
        for (uint32_t id : ids)
            record.mAdditionalIDs.insert(ULong32(id));
        record.mhDlg = Handle<Dlg>(dlg);
        return record;
    }
    static void ExpectEqual(const LanguageLookupMap::DlgIDSet& a, const LanguageLookupMap::DlgIDSet& b)
    {
        EXPECT_EQ(uint32_t(a.mIDRange.min), uint32_t(b.mIDRange.min));
        EXPECT_EQ(uint32_t(a.mIDRange.max), uint32_t(b.mIDRange.max));
        EXPECT_EQ(a.mAdditionalIDs.size(), b.mAdditionalIDs.size());
        // Both sides are converted to uint32_t so that the ids are compared as plain numbers.
        EXPECT_TRUE(std::equal(a.mAdditionalIDs.begin(), a.mAdditionalIDs.end(), b.mAdditionalIDs.begin(),
                               [](ULong32 x, ULong32 y) { return uint32_t(x) == uint32_t(y); }));
        EXPECT_EQ(a.mhDlg.GetObjectName(), b.mhDlg.GetObjectName());
    }
};

TEST_F(LanguageLookupMapTest, RecordsAreFoundOrAddedByDialogHandle)
{
    LanguageLookupMap map;
    const Handle<Dlg> hall("hall.dlog");
    EXPECT_EQ(map.FindOrAddIDSet(hall, false), nullptr);
    LanguageLookupMap::DlgIDSet* added = map.FindOrAddIDSet(hall, true);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(uint32_t(added->mIDRange.max), 0u);
    // A second handle made from the same name finds the same record, so the lookup goes by the
    // dialog named and not by the handle object.
    EXPECT_EQ(map.FindOrAddIDSet(Handle<Dlg>("hall.dlog"), false), added);
    map.FindOrAddIDSet(Handle<Dlg>("yard.dlog"), true);
    EXPECT_EQ(map.mIDSets.GetSize(), 2);

    added->mAdditionalIDs.insert(ULong32(5));
    added->mIDRange = TRange<ULong32>{1, 9};
    // Rebuilding works in place: the count stays at 2 and the record keeps index 0. The test
    // writes no hall.dlog for ids to come from, so the planted id 5 and the range 1 to 9 give way
    // to an empty record.
    map.RebuildIDSet(hall);
    EXPECT_EQ(map.mIDSets.GetSize(), 2);
    EXPECT_TRUE(map.mIDSets[0].mAdditionalIDs.empty());
    EXPECT_EQ(uint32_t(map.mIDSets[0].mIDRange.max), 0u);
}

TEST_F(LanguageLookupMapTest, AWrittenMapReadsBackEqualAndAReadAppendsToTheRecordsThere)
{
    LanguageLookupMap written;
    written.mIDSets.Add(Record(10, 20, {3, 1, 40}, "hall.dlog"));
    written.mIDSets.Add(Record(0, 0, {}, "yard.dlog"));
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("LanguageLookup.llm"), &written,
                                            GetMetaClassDescription<LanguageLookupMap>()));
    // The handle carries its own file name, so the file written above must be called
    // LanguageLookup.llm to be found.
    LanguageLookupMap* loaded = LanguageLookupMap::GetHandle().GetObject();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->mIDSets.GetSize(), 2);
    ExpectEqual(loaded->mIDSets[0], written.mIDSets[0]);
    ExpectEqual(loaded->mIDSets[1], written.mIDSets[1]);

    LanguageLookupMap into;
    // This record stands in the map before the read. Serializing adds the file's two behind it, 1
    // + 2 = 3, so the file's second record ends up at index 2.
    into.mIDSets.Add(Record(7, 8, {9}, "cellar.dlog"));
    MetaStream stream;
    ASSERT_TRUE(stream.Open(FolderFile("LanguageLookup.llm"), MetaStream::eMetaStream_Read, 0));
    PerformMetaOperation(&into, GetMetaClassDescription<LanguageLookupMap>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &stream);
    stream.Close();
    ASSERT_EQ(into.mIDSets.GetSize(), 3);
    ExpectEqual(into.mIDSets[0], Record(7, 8, {9}, "cellar.dlog"));
    ExpectEqual(into.mIDSets[2], written.mIDSets[1]);
}

} // namespace
