/*
 * Checks how a line id is searched for across the global list of language databases, and that the
 * list stays linked as databases come and go. A database made by a test joins the list, and
 * FindLanguageRes tries the one whose numbers match the id before looking wider. It follows
 * aliases on request and reports the holding database through an out-pointer. A hit reported that
 * way also brings the database to the front, unless it came through the lookup map. The fixture
 * requires an empty list before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dlg/localization/LanguageLineID.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/resource/Dlg.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "localization/lookup/LanguageLookupMap.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "resource/tests/MountedCacheTest.h"

namespace localization_test {
namespace {

class LanguageSearchTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        // A database left over from elsewhere would take part in the searches and upset the
        // expected orders.
        ASSERT_EQ(LanguageDB::GetListCount(), 0);
    }

    void TearDown() override
    {
        mDBs.clear();
        SetEndlessChains(false);
        MountedCacheTest::TearDown();
        // Counted after the base teardown, so that databases inside dialogs loaded through the
        // cache are covered as well as those in mDBs.
        EXPECT_EQ(LanguageDB::GetListCount(), 0);
    }

    LanguageDB& NewDB(int32_t number, uint32_t project = 1)
    {
        // Held by pointer, so the references handed out and the links between databases stay valid
        // when the vector grows.
        mDBs.push_back(std::make_unique<LanguageDB>());
        mDBs.back()->miUniqueID = number;
        mDBs.back()->mProjectID = project;
        return *mDBs.back();
    }

    static std::vector<LanguageDB*> Order()
    {
        std::vector<LanguageDB*> order;
        for (LanguageDB* db = LanguageDB::GetListHead(); db; db = db->GetNextInList())
            order.push_back(db);
        return order;
    }

    // The list walked both ways agrees with its count and ends.
    static void ExpectWellFormed()
    {
        // Walking from the tail and inserting at the front gives the forward order again, so the
        // two vectors are equal only if the next and previous links agree.
        std::vector<LanguageDB*> backwards;
        for (LanguageDB* db = LanguageDB::GetListTail(); db; db = db->GetPrevInList())
            backwards.insert(backwards.begin(), db);
        EXPECT_EQ(Order(), backwards);
        EXPECT_EQ(int(Order().size()), LanguageDB::GetListCount());
    }

    // The behaviour is a flag on the dialog manager. Switching it on makes a manager if there is
    // none, with the dialog system enabled first; switching it off shuts the manager down and
    // forgets that setting. Without a manager, switching off does nothing, so TearDown can call it
    // after any test.
    void SetEndlessChains(bool on)
    {
        if (on && !DlgManager::Get()) {
            DlgEnable20System(true);
            DlgManager::Initialize();
        }
        if (DlgManager* manager = DlgManager::Get()) {
            manager->mBehaviorFlags = on ? 1 : 0;
            if (!on) {
                DlgManager::Shutdown();
                DlgForgetSystem20Enabled();
            }
        }
    }

    // The line search asks localization for the lookup map's dialog.
    EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eLocalization> mInstall;
    std::vector<std::unique_ptr<LanguageDB>> mDBs;
};

TEST_F(LanguageSearchTest, IdZeroIsLookedUpInTheFirstDatabaseThenEverywhere)
{
    LanguageDB& first = NewDB(1);
    LanguageDB& second = NewDB(2);
    AddLine(first, MakeLineID(1, 1, 1));
    // The pointer starts out set, so the null below proves that a failed search clears it.
    LanguageDB* out = &first;
    EXPECT_EQ(LanguageDB::FindLanguageRes(0, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    // Zero is an ordinary key once a line carries it, and the search goes past the first database
    // to find it in the second.
    AddLine(second, 0, "zero");
    EXPECT_EQ(LanguageDB::FindLanguageRes(0, &out), second.GetLanguageRes(0));
    EXPECT_EQ(out, &second);
}

// Choices and captions ask for a line's words through the dialogs' seam.
TEST_F(LanguageSearchTest, TheDialogsSeamGivesALinesTextFromTheSearch)
{
    LanguageDB& db = NewDB(1);
    const uint32_t id = MakeLineID(1, 1, 5);
    AddLine(db, id, "Welcome to the hall.");
    EXPECT_EQ(DlgLocalizationSeam::Get().LanguageResProxyGetText(id, Handle<Dlg>()), "Welcome to the hall.");
    EXPECT_EQ(DlgLocalizationSeam::Get().LanguageResProxyGetText(MakeLineID(1, 1, 6), Handle<Dlg>()), "");
}

TEST_F(LanguageSearchTest, OfTwoDatabasesWithTheSameNumbersPassOneTriesTheFirstOnly)
{
    // The first and the last share project 3 and number 4, which are also the numbers in the id.
    // The line is only in the last, so matching numbers lead to the wrong database first and a
    // wider pass has to find it.
    LanguageDB& first = NewDB(4, 3);
    LanguageDB& other = NewDB(9, 3);
    LanguageDB& second = NewDB(4, 3);
    const uint32_t id = MakeLineID(3, 4, 17);
    AddLine(second, id, "in the second");
    AddLine(first, MakeLineID(3, 4, 1));
    // Without an out-pointer nothing moves.
    EXPECT_EQ(LanguageDB::FindLanguageRes(id), second.GetLanguageRes(id));
    EXPECT_EQ(Order(), (std::vector<LanguageDB*>{&first, &other, &second}));
    LanguageDB* out = nullptr;
    EXPECT_EQ(LanguageDB::FindLanguageRes(id, &out), second.GetLanguageRes(id));
    EXPECT_EQ(out, &second);
    // The found database is taken out of its place and put in front, and the others keep their
    // order: first, other, second becomes second, first, other.
    EXPECT_EQ(Order(), (std::vector<LanguageDB*>{&second, &first, &other}));
    ExpectWellFormed();
    // Now the second comes first in pass 1.
    EXPECT_EQ(LanguageDB::FindLanguageRes(id, &out), second.GetLanguageRes(id));
    EXPECT_EQ(Order().front(), &second);
}

TEST_F(LanguageSearchTest, ExpandedRangesAndSkippedDatabases)
{
    LanguageDB& skipped = NewDB(5);
    LanguageDB& expanded = NewDB(6);
    const uint32_t id = MakeLineID(1, 5, 2);
    AddLine(skipped, id, "skipped");
    // The database holds the line and its number matches the id, yet the flag alone keeps it out
    // of the search.
    skipped.mFlags.Set(LanguageDB::eSkipInLookups);
    EXPECT_EQ(LanguageDB::FindLanguageRes(id), nullptr);
    // The database numbered 6 now also answers for project 1, database 5. The ranges list only
    // such additions: an id with its own number 6 is not inside them, as the check below shows.
    expanded.mExpandedIDRanges.Add(ProjectDatabaseIDPair{1, 5});
    EXPECT_TRUE(expanded.InExpandedRanges(id));
    EXPECT_FALSE(expanded.InExpandedRanges(MakeLineID(1, 6, 2)));
    // Id 0 counts as inside although no pair was added for it.
    EXPECT_TRUE(expanded.InExpandedRanges(0));
    AddLine(expanded, id, "expanded");
    EXPECT_EQ(LanguageDB::FindLanguageRes(id), expanded.GetLanguageRes(id));
    DCArray<LanguageDB*> holding;
    // The last argument leaves out databases marked to be skipped: with false both holders are
    // collected, with true just the expanded one.
    LanguageDB::CollectDatabasesWithID(id, holding, false);
    EXPECT_EQ(holding.GetSize(), 2);
    holding.Clear();
    LanguageDB::CollectDatabasesWithID(id, holding, true);
    ASSERT_EQ(holding.GetSize(), 1);
    EXPECT_EQ(holding[0], &expanded);
}

TEST_F(LanguageSearchTest, AnAliasIsFollowedOnceUnlessChainsAreEndless)
{
    LanguageDB& db = NewDB(1);
    const uint32_t a = MakeLineID(1, 1, 1), b = MakeLineID(1, 1, 2), c = MakeLineID(1, 1, 3);
    // The aliases form a chain from a to b to c, so the line returned tells how many steps were
    // taken: a for none, b for one, c for the whole chain.
    AddLine(db, a).mIDAlias = b;
    AddLine(db, b).mIDAlias = c;
    AddLine(db, c);
    LanguageDB* out = nullptr;
    EXPECT_EQ(LanguageDB::FindLanguageRes(a, &out, false), db.GetLanguageRes(a));
    EXPECT_EQ(LanguageDB::FindLanguageRes(a, &out, true), db.GetLanguageRes(b));
    EXPECT_EQ(out, &db);
    SetEndlessChains(true);
    EXPECT_EQ(LanguageDB::FindLanguageRes(a, &out, true), db.GetLanguageRes(c));
    EXPECT_EQ(out, &db);
    // An alias to no line finds nothing.
    db.GetLanguageRes(c)->mIDAlias = MakeLineID(1, 1, 99);
    // The chain now breaks after c. The search gives null and clears the out-pointer, and does not
    // settle for the last line it reached.
    EXPECT_EQ(LanguageDB::FindLanguageRes(a, &out, true), nullptr);
    EXPECT_EQ(out, nullptr);
}

TEST_F(LanguageSearchTest, ACycleEndsWithOneWarning)
{
    LanguageDB& db = NewDB(1);
    const uint32_t a = MakeLineID(1, 1, 1), b = MakeLineID(1, 1, 2);
    AddLine(db, a).mIDAlias = b;
    AddLine(db, b).mIDAlias = a;
    SetEndlessChains(true);
    mCapture.Clear();
    LanguageDB* out = nullptr;
    // From a the search goes to b, whose alias a was already visited. It stops there and returns
    // b, the last new line, and the warning names a, the id that would repeat.
    EXPECT_EQ(LanguageDB::FindLanguageRes(a, &out, true), db.GetLanguageRes(b));
    EXPECT_EQ(out, &db);
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "Warning, language resource alias chain loops at id " + std::to_string(a));
}

TEST_F(LanguageSearchTest, ALookupMapHitMovesNothingAndFollowsNoAlias)
{
    const uint32_t id = MakeLineID(2, 7, 1);
    // The same numbers at the head of the list, without the line.
    LanguageDB& front = NewDB(7, 2);
    {
        Dlg dlg;
        dlg.mName = "talk.dlog";
        dlg.mLangDB.miUniqueID = 7;
        dlg.mLangDB.mProjectID = 2;
        // No line has the id this alias names, so following it would give null. Getting the line
        // itself below shows that it was not followed.
        AddLine(dlg.mLangDB, id, "through the map").mIDAlias = MakeLineID(2, 7, 2);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("talk.dlog"), &dlg, GetMetaClassDescription<Dlg>()));
    }
    const Handle<Dlg> talk("talk.dlog");
    LanguageLookupMap map;
    map.RebuildIDSet(talk);
    // The map is stored under its own resource name before the search, which has to find it there.
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(LanguageLookupMap::kResourceName), &map,
                                            GetMetaClassDescription<LanguageLookupMap>()));
    // The dialog's database joins the list when the dialog is loaded, so this has to come before
    // the order is noted. Otherwise the load itself would change the order being compared.
    ASSERT_NE(talk.GetObject(), nullptr);
    EXPECT_EQ(Order().front(), &front);
    const std::vector<LanguageDB*> before = Order();
    LanguageDB* out = nullptr;
    const LanguageRes* line = LanguageDB::FindLanguageRes(id, &out, true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mLocalData[0].mText, "through the map");
    // The hit comes from the loaded dialog's database, although another with the same numbers
    // stands at the head of the list.
    EXPECT_EQ(out, &talk.GetObject()->mLangDB);
    EXPECT_EQ(Order(), before);
}

TEST_F(LanguageSearchTest, DestroyingTheHeadOrTheTailLeavesAWellFormedList)
{
    NewDB(1);
    NewDB(2);
    NewDB(3);
    NewDB(4);
    // Takes away the head, number 1, and the next one must become the head. Dropping the last
    // after that leaves numbers 2 and 3, with 3 as the tail.
    mDBs.erase(mDBs.begin());
    ExpectWellFormed();
    EXPECT_EQ(LanguageDB::GetListHead(), mDBs[0].get());
    mDBs.pop_back();
    ExpectWellFormed();
    EXPECT_EQ(LanguageDB::GetListTail(), mDBs[1].get());
    EXPECT_EQ(LanguageDB::GetListCount(), 2);
    // A copy is in no list; a clear keeps the numbers.
    {
        const LanguageDB copy(*mDBs[0]);
        EXPECT_FALSE(copy.IsInGlobalList());
        EXPECT_EQ(LanguageDB::GetListCount(), 2);
    }
    mDBs.clear();
    // With no databases left, both walks are empty and the count is 0.
    ExpectWellFormed();
    EXPECT_EQ(LanguageDB::GetListHead(), nullptr);
    EXPECT_EQ(LanguageDB::GetListTail(), nullptr);
}

} // namespace
} // namespace localization_test
