/*
 * Checks the property file written for the dialog choice module by reading it back from disk. The
 * file is made either directly by CreateDialogChoiceModuleProps() or together with the other
 * modules' files by AgentModules::CreateAllModuleProps(), and only the second way is checked for
 * parents. The last test makes the folder refuse writes and expects the earlier file to survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/timedtext/DialogChoiceModule.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "renderobjects/font/Font.h"
#include "resource/tests/MountedCacheTest.h"
#include "scene/modules/AgentModules.h"
#include "support/LockedFolder.h"

namespace localization_test {
namespace {

class DialogChoiceModuleTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    static constexpr const char* kModuleFile = "Properties/Modules/module_dialog_choice.prop";

    // Returns false if the file cannot be opened or the serialize operation fails. The stream is
    // closed in both outcomes of the read.
    bool ReadModuleFile(PropertySet& set)
    {
        MetaStream stream;
        if (!stream.Open(FolderFile("Properties\\Modules\\module_dialog_choice.prop"), MetaStream::eMetaStream_Read))
            return false;
        const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                               &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        stream.Close();
        return read;
    }
};

TEST_F(DialogChoiceModuleTest, TheFileHoldsItsKeys)
{
    CreateDialogChoiceModuleProps();
    PropertySet set;
    ASSERT_TRUE(ReadModuleFile(set));
    // The count rules out any key besides the three read below.
    EXPECT_EQ(set.GetNumKeys(false), 3);
    bool selectable = false;
    ASSERT_TRUE(set.GetKeyValue<bool>(Symbol("Game Selectable"), selectable, 0));
    EXPECT_TRUE(selectable);
    Handle<Font> font;
    // Only the name held by the handle is compared, without regard to case.
    ASSERT_TRUE(set.GetKeyValue<Handle<Font>>(Symbol("Text Font"), font, 0));
    EXPECT_TRUE(font.GetObjectName().IsEqualNoCase("Comic Sans MS_12.font")) << font.GetObjectName().c_str();
    String text;
    ASSERT_TRUE(set.GetKeyValue<String>(Symbol("Text String"), text, 0));
    EXPECT_EQ(text, "Dialog Choice");
}

// The tool writes the selectable and text files first, which the dialog
// choice's file takes as its parents, in that order.
TEST_F(DialogChoiceModuleTest, TheSchemaToolWritesTheFileThroughTheModuleRowWithItsParents)
{
    EngineInstallWithTypes<EngineLibrary::eLocalization> engine;
    AgentModules::CreateAllModuleProps();
    PropertySet set;
    ASSERT_TRUE(ReadModuleFile(set));
    std::vector<std::string> parents;
    for (const Handle<PropertySet>& parent : set.GetParentList())
        parents.push_back(parent.GetObjectName().c_str());
    // Comparing whole vectors checks the number of parents and their order as well as their names.
    EXPECT_EQ(parents, (std::vector<std::string>{"module_selectable.prop", "module_text.prop"}));
}

TEST_F(DialogChoiceModuleTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    mDir.WriteFile(kModuleFile, "old contents");
    const std::string folder = mDir / "Properties/Modules";
    // Where the folder cannot be made to refuse writes, the test would prove nothing, so it is
    // skipped.
    if (!velmora_test::LockFolder(folder, true))
        GTEST_SKIP() << "this file system cannot refuse the superuser a folder";
    CreateDialogChoiceModuleProps();
    // Unlocked before the expectation, so the folder is not left locked when the test ends.
    velmora_test::LockFolder(folder, false);
    // The old text must be there in full; an emptied or partly written file fails too.
    EXPECT_EQ(velmora_test::TempDir::ReadFile(mDir / kModuleFile), "old contents");
}

} // namespace
} // namespace localization_test
