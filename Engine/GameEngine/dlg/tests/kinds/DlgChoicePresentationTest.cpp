/*
 * Checks the presentation property set that dialog choices use: what the written module file
 * holds, how one named set becomes its single parent, and which preference keys go with it. Most
 * tests write property files into the mounted folder, then reach them through the cache or read
 * them straight back from disk. Changes of preference go through DlgSeam, so those tests install
 * the dialog library first and keep it installed while they call. Expected values are mostly
 * checked against variables preset to something else, so a read that leaves its output untouched
 * fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dlg/localization/LanguageResProxy.h"
#include "dlg/props/DlgChoicePresentation.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleObjectInfo.h"
#include "resource/tests/MountedCacheTest.h"
#include "scene/modules/AgentModules.h"
#include "shell/seams/DlgSeam.h"
#include "support/LockedFolder.h"

namespace dlg_test {
namespace {

// The choice presentation set, its file and the preference that names its
// parent, over a mounted folder and a cache of the test's own.
class DlgChoicePresentationTest : public MountedCacheTest<EngineLibrary::eDlg> {
protected:
    void TearDown() override
    {
        // The cache is the base fixture's member, so it is flushed before the base tears down.
        // Handle infos go last, when the fixture's own references have been dropped.
        mpCache->FlushCache();
        MountedCacheTest::TearDown();
        HandleObjectInfo::DeleteUnreferenced();
    }

    static constexpr const char* kModuleFile = "Properties/Modules/module_dlg_choice_presentation.prop";

    void WriteSet(const std::string& path, const char* origin)
    {
        // ASSERT_TRUE returns from this helper alone. The calling test runs on after a failed
        // write and fails again where it needs the set.
        PropertySet set;
        set.SetKeyValue(Symbol("origin"), String(origin), true);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(path), &set, GetMetaClassDescription<PropertySet>()));
    }
    bool ReadModuleFile(PropertySet& set)
    {
        // Reads the file from disk rather than through the cache, so the result shows what was
        // stored. The answer is false both when the file does not open and when its contents do
        // not read; the stream is closed in either case once opened.
        MetaStream stream;
        if (!stream.Open(FolderFile("Properties\\Modules\\module_dlg_choice_presentation.prop"),
                         MetaStream::eMetaStream_Read))
            return false;
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }
    static std::vector<std::string> Parents(const Handle<PropertySet>& handle)
    {
        // The handle must resolve to a set, since its object is used without a null check. Names
        // come back in parent list order.
        std::vector<std::string> names;
        for (const Handle<PropertySet>& parent : handle.GetObject()->GetParentList())
            names.push_back(parent.GetObjectName().c_str());
        return names;
    }
};

TEST_F(DlgChoicePresentationTest, TheModuleFileHoldsExactlyItsTwoKeysAtTheirEmptyValues)
{
    DlgChoicePresentation::WriteModuleProps();
    PropertySet set;
    ASSERT_TRUE(ReadModuleFile(set));
    EXPECT_EQ(set.GetNumKeys(false), 2);
    // Starts at 5 so that the expected 0 can only come from the file. The icon below starts with a
    // stale name for the same reason.
    LanguageResProxy text(5);
    ASSERT_TRUE(set.GetKeyValue<LanguageResProxy>(Symbol("Choice Display Text"), text, 0));
    EXPECT_EQ(uint32_t(text.mID), 0u);
    Handle<Z6Texture> icon(String("stale.d3dtx"));
    ASSERT_TRUE(set.GetKeyValue<Handle<Z6Texture>>(Symbol("Choice Icon"), icon, 0));
    EXPECT_FALSE(icon.GetHandleObjectInfo());
}

TEST_F(DlgChoicePresentationTest, TheSchemaToolWritesTheFileThroughTheModuleRow)
{
    // WriteModuleProps is not called here. The file can be read only if the walk over all modules
    // reached the presentation's entry and wrote it.
    EngineInstallWithTypes<EngineLibrary::eDlg> engine;
    AgentModules::CreateAllModuleProps();
    PropertySet set;
    EXPECT_TRUE(ReadModuleFile(set));
}

TEST_F(DlgChoicePresentationTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    // The old text is no valid property set, so even a rewrite with default values would show in
    // the comparison.
    mDir.WriteFile(kModuleFile, "old contents");
    const std::string folder = mDir / "Properties/Modules";
    if (!velmora_test::LockFolder(folder, true))
        GTEST_SKIP() << "this file system cannot refuse the superuser a folder";
    DlgChoicePresentation::WriteModuleProps();
    // Unlocked before anything is checked, so that the folder can be cleaned up whatever the
    // comparison says.
    velmora_test::LockFolder(folder, false);
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir / kModuleFile), "old contents");
}

TEST_F(DlgChoicePresentationTest, TheNamedSetBecomesThePresentationSetsOneParent)
{
    WriteSet("module_dlg_choice_presentation.prop", "module");
    WriteSet("old_style.prop", "old");
    WriteSet("new_style.prop", "new");
    const Handle<PropertySet> presentation = DlgChoicePresentation::GetProps();
    EXPECT_EQ(std::string(presentation.GetObjectName().c_str()), "module_dlg_choice_presentation.prop");
    ASSERT_NE(presentation.GetObject(), nullptr);
    // A parent is already in place before the change, so the later check tells replacing from
    // appending: appending would give old_style and new_style.
    presentation.GetObject()->AddParent(Handle<PropertySet>("old_style.prop"), false);

    // Through the seam, as the preference's key callback calls it.
    EngineInstallWithTypes<EngineLibrary::eDlg> engine;
    DlgSeam::Get().OnChoicePresentationPropsChanged(Handle<PropertySet>("new_style.prop"));
    EXPECT_THAT(Parents(presentation), testing::ElementsAre("new_style.prop"));
    String origin;
    EXPECT_TRUE(presentation.GetObject()->GetKeyValue<String>(Symbol("origin"), origin, 1));

    // A set that does not exist, an empty handle and a handle of another type
    // change nothing.
    DlgSeam::Get().OnChoicePresentationPropsChanged(Handle<PropertySet>("missing.prop"));
    DlgSeam::Get().OnChoicePresentationPropsChanged(Handle<PropertySet>());
    // This handle carries the name of the present parent but the wrong type. Together with the two
    // calls before it, it must neither add a parent nor remove the one there.
    DlgSeam::Get().OnChoicePresentationPropsChanged(Handle<Z6Texture>("new_style.prop"));
    EXPECT_THAT(Parents(presentation), testing::ElementsAre("new_style.prop"));
}

TEST_F(DlgChoicePresentationTest, ThePreferenceAreaKeysAndDefaults)
{
    PropertySet set;
    DlgPrefs::AddDefaultKeys(set);
    EXPECT_EQ(set.GetNumKeys(false), 3);
    // Preset to true, and again before the second key, because the stored default is false.
    bool value = true;
    EXPECT_TRUE(set.GetKeyValue<bool>(Symbol("Dialog Debugging Mode"), value, 0));
    EXPECT_FALSE(value);
    value = true;
    EXPECT_TRUE(set.GetKeyValue<bool>(Symbol("Enable Dialog System 2.0"), value, 0));
    EXPECT_FALSE(value);
    Handle<PropertySet> props(String("stale.prop"));
    EXPECT_TRUE(set.GetKeyValue<Handle<PropertySet>>(Symbol("Choice Presentation Properties"), props, 0));
    EXPECT_FALSE(props.GetHandleObjectInfo());
}

// The preference callback reaches the dialogs through their seam, which
// keeps what it was last told.
TEST_F(DlgChoicePresentationTest, TheDebuggingModePreferenceIsKept)
{
    EngineInstallWithTypes<EngineLibrary::eDlg> engine;
    // The list repeats a value and switches in both directions, so a toggle would fail at the
    // second true. It ends on false, which leaves the debugging mode off for later tests.
    for (const bool on : {true, true, false, true, false}) {
        DlgSeam::Get().DlgSetDebuggingMode(on);
        EXPECT_EQ(DlgPrefs::IsDebuggingMode(), on);
    }
}

} // namespace
} // namespace dlg_test
