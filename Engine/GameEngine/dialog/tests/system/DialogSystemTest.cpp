/*
 * Checks the property sets behind the dialog system: the default sets made at start-up, the tool's
 * settings file, and the shared set that holds the answer to a file conflict. The tests share a
 * mounted cache and a temporary directory, looking up sets by name in the first and checking files
 * on disk in the second. Writing the settings depends on a tool location, which a test has to set
 * first. Output variables mostly start at a value other than the expected one, so a read that
 * stores nothing is caught.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "dialog/system/DialogDefaults.h"
#include "dialog/system/DialogGlobalProps.h"
#include "dialog/system/DialogToolSettings.h"
#include "meta/ContainerDescriptions.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/seams/DialogSeam.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;

class DialogSystemTest : public MountedCacheTest<EngineLibrary::eDialog> {
protected:
    // The order matters: the cache is flushed while the base fixture still holds it, and the
    // records nobody refers to are deleted once that fixture is down.
    void TearDown() override
    {
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    // The same file that the settings test opens through the engine as
    // Preferences\tool_dialog.prop, here as a path for direct disk checks.
    std::string SettingsPath() const { return mDir.path() + "/Preferences/tool_dialog.prop"; }
};

// Acceptance: the start-up makes the five sets, kept from purging, and a
// state set under the item's reads the item defaults.
TEST_F(DialogSystemTest, TheStartUpMakesTheKindsDefaultSetsAndAStateSetReadsTheItemDefaults)
{
    EngineInstallWithTypes<EngineLibrary::eDialog> engine;
    DialogSeam::Get().InitializeDialogSystem();
    for (const char* name : {"Default_Dialog_Dialog.prop", "Default_Dialog_Branch.prop", "Default_Dialog_Item.prop",
                             "Default_Dialog_Exchange.prop", "Default_Dialog_Line.prop"}) {
        HandleObjectInfo* record = mpCache->FindObject(name);
        // Stops the test on a missing set, since the lines below go through the pointer.
        ASSERT_NE(record, nullptr) << name;
        EXPECT_NE(record->mpObject, nullptr) << name;
        EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eNoPurge)) << name;
    }
    EXPECT_EQ(mpCache->FindObject("Default_Dialog_Text.prop"), nullptr);
    // The kinds answer their sets; a text has none.
    DialogResource resource;
    Ptr<DialogItem> item;
    resource.NewSoloItem(&item, "shout");
    EXPECT_EQ(item->GetDefaultProps().GetHandleObjectInfo(), mpCache->FindObject("Default_Dialog_Item.prop"));
    Ptr<DialogText> text;
    resource.NewText(&text, "sign");
    EXPECT_EQ(text->GetDefaultProps().GetHandleObjectInfo(), nullptr);

    PropertySet state;
    // The state set gets no keys of its own, so the values read below can come from nowhere but
    // this parent.
    state.AddParent(Handle<PropertySet>("Default_Dialog_Item.prop"), false);
    // Each start value differs from the default expected: false against true, true against false,
    // -1 against 0, and a list holding 7 against an empty one. The list check also shows that a
    // read replaces the old elements instead of adding to them.
    bool visible = false, visited = true;
    int index = -1;
    DCArray<unsigned int> used;
    used.Add(7);
    EXPECT_TRUE(state.GetKeyValue(Symbol("dlg visible"), visible, 1));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(state.GetKeyValue(Symbol("dlg visited"), visited, 1));
    EXPECT_FALSE(visited);
    EXPECT_TRUE(state.GetKeyValue(Symbol("dlg current exchange index"), index, 1));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(state.GetKeyValue(Symbol("dlg used exchange IDs"), used, 1));
    EXPECT_EQ(used.GetSize(), 0);
    // The key for a spoken exchange is the prefix sp_ followed by the number.
    EXPECT_EQ(dialog_defaults::SpokenKey(3), "sp_3");

    // A second start-up resets the sets rather than adding others.
    static_cast<PropertySet*>(mpCache->FindObject("Default_Dialog_Item.prop")->mpObject)
        ->SetKeyValue(Symbol("dlg visible"), false, true);
    // The state set still has the parent link made before this call. Visible was just set to false
    // in the parent, so reading true again shows that the linked set itself was reset.
    DialogSeam::Get().InitializeDialogSystem();
    EXPECT_TRUE(state.GetKeyValue(Symbol("dlg visible"), visible, 1));
    EXPECT_TRUE(visible);
}

// Without preferences, a new item plays its exchanges in order and loops, a
// new branch keeps its background chore across jumps; loading keeps the
// file's values.
TEST_F(DialogSystemTest, NewElementsTakeTheEditorDefaultsWithoutPreferences)
{
    DialogResource resource;
    Ptr<DialogItem> item;
    resource.NewItem(Ptr<DialogItem>(), &item);
    EXPECT_EQ(item->mPlaybackMode.mVal, DialogItem::EnumPlaybackMode::eSequentialLooping);
    Ptr<DialogBranch> branch;
    resource.NewBranch(Ptr<DialogBranch>(), &branch);
    EXPECT_TRUE(branch->mPersistBGChore);
    // A branch constructed directly has the flag off, so the true above comes from NewBranch and
    // not from the constructor.
    EXPECT_FALSE(DialogBranch().mPersistBGChore);
    EXPECT_TRUE(dialog_tool_settings::PostfixSoloItems());
    EXPECT_TRUE(dialog_tool_settings::PostfixTextItems());
}

// Acceptance: the settings file holds exactly the six settings with their
// defaults and ends read-only; a write that cannot be made leaves it.
TEST_F(DialogSystemTest, TheEditorSettingsFileHoldsTheSixDefaultsAndEndsReadOnly)
{
    // Points the tool location at the test's directory; without this call the write is refused, as
    // the last test shows.
    mFileSys.SetLocation(FileSysBase::eToolLocation, mpDirectory);
    ASSERT_TRUE(dialog_tool_settings::WriteDefaultDialogToolSettings());
    struct stat st {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &st), 0);
    // 0222 masks the write bits of owner, group and others; all three must be off.
    EXPECT_EQ(st.st_mode & 0222, 0u);

    PropertySet settings;
    {
        MetaStream stream;
        ASSERT_TRUE(stream.Open(FolderFile("Preferences\\tool_dialog.prop"), MetaStream::eMetaStream_Read));
        ASSERT_NE(PerformMetaOperation(&settings, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &stream),
                  eMetaOp_Fail);
    }
    // The playback mode and the five flags below make six, so this count rules out a key that the
    // checks by name would miss.
    EXPECT_EQ(settings.GetNumKeys(false), 6);
    DialogItem::EnumPlaybackMode mode;
    // 5 is a marker that the read must overwrite with 0.
    mode.mVal = 5;
    EXPECT_TRUE(settings.GetKeyValue(Symbol("Default Item Playback Mode"), mode, 0));
    EXPECT_EQ(mode.mVal, 0);
    const struct {
        const char* key;
        bool value;
    } flags[] = {{"Default Branch Background Chore Persist Across Jumps", true},
                 {"Dialog - Postfix Solo Items", true},
                 {"Dialog - Postfix Text Items", true},
                 {"Cut/Paste Between Editors Warning On", true},
                 {"Suppress post-localization edit warning", false}};
    for (const auto& flag : flags) {
        // Starts as the opposite of the expected flag, so a read that succeeds without storing
        // fails the next check.
        bool value = !flag.value;
        EXPECT_TRUE(settings.GetKeyValue(Symbol(flag.key), value, 0)) << flag.key;
        EXPECT_EQ(value, flag.value) << flag.key;
    }

    // A read-only file is replaced; a write whose temporary file cannot be
    // made leaves the old file as it was.
    ASSERT_TRUE(dialog_tool_settings::WriteDefaultDialogToolSettings());
    const std::string before = velmora_test::TempDir::ReadFile(SettingsPath());
    // A directory now takes the temporary file's name, so that file cannot be opened for writing
    // and the write fails before it touches the settings.
    std::filesystem::create_directory(mDir.path() + "/Preferences/.tool_dialog.prop.tmp");
    EXPECT_FALSE(dialog_tool_settings::WriteDefaultDialogToolSettings());
    EXPECT_EQ(velmora_test::TempDir::ReadFile(SettingsPath()), before);
}

// Acceptance: a file that exists is a conflict; without an answer for all
// conflicts the answer is cleared, with one it stays.
TEST_F(DialogSystemTest, CheckFileConflictClearsTheAnswerUnlessItHoldsForAll)
{
    PropertySet* props = dialog_global_props::GetGlobalDialogProps().GetObject();
    ASSERT_NE(props, nullptr);
    // Asking again gives the same object, so props stays good for the whole test until the set is
    // deleted at the end.
    EXPECT_EQ(dialog_global_props::GetGlobalDialogProps().GetObject(), props);
    props->SetKeyValue(Symbol("conflict action"), int32_t(2), true);
    // No such file means no conflict, and the stored answer 2 is left alone.
    EXPECT_FALSE(dialog_global_props::CheckFileConflict("missing.vox"));
    int action = 0;
    ASSERT_TRUE(props->GetKeyValue(Symbol("conflict action"), action, 1));
    EXPECT_EQ(action, 2);

    mDir.WriteFile("42.vox", "x");
    // The file exists and no answer for all has been given, so the call reports the conflict and
    // turns the stored 2 into -1.
    EXPECT_TRUE(dialog_global_props::CheckFileConflict("42.vox"));
    ASSERT_TRUE(props->GetKeyValue(Symbol("conflict action"), action, 1));
    EXPECT_EQ(action, -1);
    // Starts true so that the false read back must come from the set.
    bool all = true;
    ASSERT_TRUE(props->GetKeyValue(Symbol("apply conflict to all"), all, 1));
    EXPECT_FALSE(all);

    // With the answer marked as holding for all, the same conflict is still reported but the
    // stored 3 survives.
    props->SetKeyValue(Symbol("apply conflict to all"), true, true);
    props->SetKeyValue(Symbol("conflict action"), int32_t(3), true);
    EXPECT_TRUE(dialog_global_props::CheckFileConflict("42.vox"));
    ASSERT_TRUE(props->GetKeyValue(Symbol("conflict action"), action, 1));
    EXPECT_EQ(action, 3);

    dialog_global_props::DeleteGlobalDialogProps();
    // Either outcome passes: the record is gone, or it remains without an object. The lookup is
    // tested for null before its object is read. props must not be used after the delete.
    EXPECT_EQ(mpCache->FindObject("dialog_global_props.prop")
                  ? mpCache->FindObject("dialog_global_props.prop")->mpObject
                  : nullptr,
              nullptr);
}

// Unlike the settings test, this one sets no tool location: the write returns false and leaves no
// file behind.
TEST_F(DialogSystemTest, WithoutAToolLocationNothingIsWritten)
{
    EXPECT_FALSE(dialog_tool_settings::WriteDefaultDialogToolSettings());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

} // namespace
} // namespace dialog_test
