/*
 * Checks the operations the meta system runs on a language line as a resource: loading by name,
 * existence, length, locking, dependent resources and chore set-up. Lines are put in a database in
 * memory and reached through handles or PerformMetaOperation, by names of the form "<id>.lang"
 * where a name is needed. Results are read from cache records, console lines and the argument
 * passed in. The second fixture builds on the first and adds an animation file, a voice file and
 * an alias leading to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/ChoreResource.h"
#include "dlg/localization/LanguageLineID.h"
#include "dlg/localization/LanguageResOperations.h"
#include "dlg/resource/Dlg.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/GameEngine.h"

namespace localization_test {
namespace {

class LanguageResourceOpsTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        // The result is dropped: the call is made for its effect of describing the fake sound
        // type, with its "wav" extension, before a test names such a file.
        GetMetaClassDescription<FakeVoiceSound>();
        mpDB = std::make_unique<LanguageDB>();
    }
    void TearDown() override
    {
        // Destroying the database changes the cache records of its lines, so it has to happen
        // while the cache is still up.
        mpDB.reset();
        MountedCacheTest::TearDown();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            lines.push_back(line.text);
        return lines;
    }

    // Asks the class rather than an object: the object pointer is null, the name travels in the
    // request, and the answer comes back in the same request.
    static bool Exists(const char* name)
    {
        ExistsRequest request;
        request.mName = name;
        PerformMetaOperation(nullptr, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpExistsResource,
                             &MetaOperation_ExistsResource, &request);
        return request.mbExists;
    }

    std::unique_ptr<LanguageDB> mpDB;
};

TEST_F(LanguageResourceOpsTest, ANameOfDigitsReadsAsAnUnsignedId)
{
    using language_res_operations::IDOfResourceName;
    EXPECT_EQ(IDOfResourceName("1234.lang"), 1234u);
    EXPECT_EQ(IDOfResourceName("4294967295.lang"), 4294967295u);
    // One past the largest 32-bit value. Cutting it to 32 bits would also give 0, so the next case
    // tells more: 99999999999 cut to 32 bits would be 1215752191, yet the answer must be 0.
    EXPECT_EQ(IDOfResourceName("4294967296.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("99999999999.lang"), 0u);
    // One character that is not a digit spoils the whole name: "12x" gives 0, not 12, and a minus
    // sign is refused as well.
    EXPECT_EQ(IDOfResourceName("abc.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("12x.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("-5.lang"), 0u);
}

TEST_F(LanguageResourceOpsTest, ALineLoadsInPlaceWithoutFollowingItsAliasAndStaysResident)
{
    LanguageRes& line = AddLine(*mpDB, 1234, "first");
    // The alias leads to a line that exists, so following it would give a different object.
    // Comparing addresses below also shows that the handle gets the database's own line and not a
    // copy.
    line.mIDAlias = 99;
    AddLine(*mpDB, 99, "aliased");
    const Handle<LanguageRes> handle("1234.lang");
    EXPECT_EQ(handle.GetObject(), &line);
    // The line belongs to the database, so its record is marked against purging, and the line and
    // the handle share that one record.
    EXPECT_TRUE(handle.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_EQ(line.GetHandleObjectInfo(), handle.GetHandleObjectInfo());
    // Above the signed range too.
    LanguageRes& high = AddLine(*mpDB, 0xFFFFFFF0u, "high");
    // 0xFFFFFFF0 is 4294967280, above the largest signed value 2147483647. The name the line makes
    // for itself must still lead back to it.
    EXPECT_EQ(Handle<LanguageRes>(high.GetResourceName()).GetObject(), &high);
    // The database going lets the record go: the next use looks again.
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    mpDB.reset();
    // The handle outlives the line here. If the record kept its object pointer, the handle would
    // lead to freed memory.
    EXPECT_EQ(record->mpObject, nullptr);
    EXPECT_FALSE(record->HasFlag(HandleObjectInfo::eNoPurge));
}

TEST_F(LanguageResourceOpsTest, AnUnknownIdGivesThePartsLines)
{
    mCapture.Clear();
    // A load names itself in the warning without a trailing space, while the existence check
    // leaves one. The texts are compared whole, so the space matters. "name.lang" has no digits
    // and is therefore reported as id 0.
    EXPECT_EQ(Handle<LanguageRes>("77.lang").GetObject(), nullptr);
    EXPECT_FALSE(Exists("78.lang"));
    EXPECT_FALSE(Exists("name.lang"));
    const std::vector<std::string> lines = Lines();
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 77 MetaOperation_Load"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 78 "
                    "MetaOperation_ExistsResource "))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 0 "
                    "MetaOperation_ExistsResource "));
    AddLine(*mpDB, 78);
    // The same check that was false above turns true once the line is added, so the earlier
    // failure is not remembered.
    EXPECT_TRUE(Exists("78.lang"));
}

TEST_F(LanguageResourceOpsTest, TheLengthFollowsTheAlias)
{
    LanguageRes& line = AddLine(*mpDB, 5, "x");
    line.mIDAlias = 6;
    AddLine(*mpDB, 6, "x").mLengthOverride = 4.5f;
    // Neither expected answer is negative, so a length left at -1 would show that the operation
    // wrote nothing.
    float length = -1.0f;
    PerformMetaOperation(&line, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpGetLength,
                         &MetaOperation_NotImplemented, &length);
    EXPECT_FLOAT_EQ(length, 4.5f);
    // This line is in no database, so a search for id 404 finds nothing. The length must then be
    // set to 0 and not left at the 4.5 of the call before.
    LanguageRes stray;
    stray.mID = 404;
    PerformMetaOperation(&stray, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpGetLength,
                         &MetaOperation_NotImplemented, &length);
    EXPECT_FLOAT_EQ(length, 0.0f);
}

TEST_F(LanguageResourceOpsTest, LockingALineLocksEveryLoadedDialogHoldingIt)
{
    const uint32_t id = MakeLineID(1, 1, 1);
    // Both dialogs hold a line with the same id. Each is written to the folder and then destroyed,
    // so the databases used below are the ones loaded from the files.
    for (const char* name : {"one.dlog", "two.dlog"}) {
        Dlg dlg;
        dlg.mName = name;
        AddLine(dlg.mLangDB, id);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &dlg, GetMetaClassDescription<Dlg>()));
    }
    const Handle<Dlg> one("one.dlog"), two("two.dlog");
    // Asking for the objects loads the dialogs. This has to come before the line is looked up,
    // because the fixture's own database does not hold it.
    ASSERT_NE(one.GetObject(), nullptr);
    ASSERT_NE(two.GetObject(), nullptr);
    const Handle<LanguageRes> line(String(std::to_string(id) + ".lang"));
    ASSERT_NE(line.GetObject(), nullptr);
    // The handle names a single line, but the change of its lock count is passed to the record of
    // each dialog that holds the id, and the matching -1 brings both back to 0.
    line.GetHandleObjectInfo()->ModifyLockCount(1);
    EXPECT_EQ(one.GetHandleObjectInfo()->mLockCount, 1);
    EXPECT_EQ(two.GetHandleObjectInfo()->mLockCount, 1);
    line.GetHandleObjectInfo()->ModifyLockCount(-1);
    EXPECT_EQ(one.GetHandleObjectInfo()->mLockCount, 0);
    EXPECT_EQ(two.GetHandleObjectInfo()->mLockCount, 0);
}

// A line's own animation and voice files, each written once to the folder.
class LanguageResourceDependentsTest : public LanguageResourceOpsTest {
protected:
    void SetUp() override
    {
        LanguageResourceOpsTest::SetUp();
        Animation lips;
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("lips.anm"), &lips, GetMetaClassDescription<Animation>()));
        FakeVoiceSound voice;
        ASSERT_TRUE(
            MetaStream::WriteObjectFile(FolderFile("line11.wav"), &voice, GetMetaClassDescription<FakeVoiceSound>()));
        // Line 10 speaks through its alias 11, which names both files.
        AddLine(*mpDB, 10, "ten").mIDAlias = 11;
        LanguageRes& aliased = AddLine(*mpDB, 11, "eleven");
        aliased.mhAnimation = Handle<Animation>("lips.anm");
        // An untyped handle cannot know its class, so the description is given along with the
        // name.
        aliased.mhVoiceData.SetObject(String("line11.wav"), GetMetaClassDescription<FakeVoiceSound>());
        // The tests look at the cache records through these copies. They avoid GetObject, which
        // would load the files and hide whether the operation did.
        mAnimation = aliased.mhAnimation;
        mVoice = aliased.mhVoiceData;
    }
    void TearDown() override
    {
        // The handles let go of their records before the base takes the cache down.
        mAnimation.Clear();
        mVoice.Clear();
        LanguageResourceOpsTest::TearDown();
    }

    // Runs one operation on a line and requires it to report success, also where nothing could be
    // loaded. What the operation produces is read from the argument or from the cache.
    static void Run(LanguageRes& line, int id, void* argument)
    {
        EXPECT_EQ(PerformMetaOperation(&line, GetMetaClassDescription<LanguageRes>(), nullptr, id,
                                       &MetaOperation_NotImplemented, argument),
                  eMetaOp_Succeed);
    }

    FakeVoices mVoices;
    // Declared after mVoices, so it is built when that object already exists and is destroyed
    // before it. As a member it is also in place before SetUp runs.
    ScopedSwap<SoundResources> mInstallVoices{&mVoices};
    Handle<Animation> mAnimation;
    HandleBase mVoice;
};

TEST_F(LanguageResourceDependentsTest, DependentResourcesAreTheAliasLinesAnimationAndVoice)
{
    // Naming a file in a handle makes a record without loading it, so both records start with no
    // object.
    EXPECT_EQ(mAnimation.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_EQ(mVoice.GetHandleObjectInfo()->mpObject, nullptr);
    Run(*mpDB->GetLanguageRes(10), eMetaOpLoadDependentResources, nullptr);
    EXPECT_NE(mAnimation.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_NE(mVoice.GetHandleObjectInfo()->mpObject, nullptr);
    // Loading the dependents leaves no lock behind on the animation.
    EXPECT_EQ(mAnimation.GetHandleObjectInfo()->mLockCount, 0);
}

TEST_F(LanguageResourceDependentsTest, AnAliasThatIsNotFoundLoadsNothing)
{
    LanguageRes& stray = AddLine(*mpDB, 12, "twelve");
    // No line has id 999. The operation must neither fail nor fall back to loading something else.
    stray.mIDAlias = 999;
    Run(stray, eMetaOpLoadDependentResources, nullptr);
    ChoreResource resource;
    Run(stray, eMetaOpSetupChoreResource, &resource);
    // The line's own curves come first and stay.
    EXPECT_NE(resource.GetControlAnimation().FindValue(Symbol("time")), nullptr);
    EXPECT_NE(resource.GetControlAnimation().FindValue(Symbol("contribution")), nullptr);
    EXPECT_EQ(mAnimation.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_EQ(mVoice.GetHandleObjectInfo()->mpObject, nullptr);
}

TEST_F(LanguageResourceDependentsTest, ChoreSetUpGivesTheCurvesAndLoadsTheAliasLinesFiles)
{
    ChoreResource resource;
    Run(*mpDB->GetLanguageRes(10), eMetaOpSetupChoreResource, &resource);
    EXPECT_NE(resource.GetControlAnimation().FindValue(Symbol("time")), nullptr);
    EXPECT_NE(resource.GetControlAnimation().FindValue(Symbol("contribution")), nullptr);
    EXPECT_NE(mAnimation.GetHandleObjectInfo()->mpObject, nullptr);
    EXPECT_NE(mVoice.GetHandleObjectInfo()->mpObject, nullptr);
    // Without a chore resource the set-up still loads and adds nothing.
    Run(*mpDB->GetLanguageRes(11), eMetaOpSetupChoreResource, nullptr);
}

} // namespace
} // namespace localization_test
