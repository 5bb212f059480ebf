// What the classic dialog functions change that no script function reads
// back: the dialog manager's chore-agent remap and the background chores of
// a resource's dialogs and branches.

#include <map>
#include <string>

#include "animation/chores/Chore.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogManager.h"
#include "Install/EngineInstall.h"
#include "render/device/ScopedTestDevice.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

class ClassicDialogFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    ScopedTestDevice mTestDevice;
    EngineInstallWithTypes<EngineLibrary::eDialog, EngineLibrary::eRender> mDialogInstall;

    // "talk.dlg" with the dialog "Greeting" and its branch "Garden", and
    // "wave.chore", both in the cache.
    void SetUp() override
    {
        scriptfunctions_test::ScriptFunctionTest::SetUp();
        auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        resource->mName = "talk.dlg";
        mpEngine->mObjCache.AddObject<DialogResource>(String("talk.dlg"), resource);
        resource->AddDialog(&mDialog);
        mDialog->mName = "Greeting";
        mBranch = mDialog->AddBranch();
        mBranch->mName = "Garden";
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mName = "wave.chore";
        mpEngine->mObjCache.AddObject<Chore>(String("wave.chore"), chore);
    }

    static std::map<std::string, std::string> Remap()
    {
        std::map<std::string, std::string> remap;
        for (const auto& [from, to] : DialogManager::Get()->GetChoreAgentRemap())
            remap[from.c_str()] = to.c_str();
        return remap;
    }

    Ptr<DialogDialog> mDialog;
    Ptr<DialogBranch> mBranch;
};

TEST_F(ClassicDialogFunctionsTest, TheChoreAgentRemapTakesPairsAndAnOddCountClearsIt)
{
    using Pairs = std::map<std::string, std::string>;
    struct Case {
        const char* mCall;
        Pairs mRemap;
    };
    const Case cases[] = {
        {"DialogSetChoreAgentRemap('Hero', 'Crate')", {{"Hero", "Crate"}}},
        // A later pair for the same agent wins; the map replaces the old one.
        {"DialogSetChoreAgentRemap('Guard', 'Barrel', 'Guard', 'Box')", {{"Guard", "Box"}}},
        // Three names name no pairs: the first is not mapped to the second.
        {"DialogSetChoreAgentRemap('Hero', 'Crate', 'Guard')", {}},
        {"DialogSetChoreAgentRemap('Hero', 'Crate')", {{"Hero", "Crate"}}},
        {"DialogSetChoreAgentRemap()", {}},
        // A missing or non-text name reads as the empty text.
        {"DialogSetChoreAgentRemap('Hero', {})", {{"Hero", ""}}},
    };
    for (const Case& c : cases) {
        Results(c.mCall);
        EXPECT_EQ(Remap(), c.mRemap) << c.mCall;
    }
}

TEST_F(ClassicDialogFunctionsTest, StoppingEveryRunKeepsTheRemap)
{
    Results("DialogSetChoreAgentRemap('Hero', 'Crate')");
    Results("DialogStopAll()");
    EXPECT_EQ(Remap(), (std::map<std::string, std::string>{{"Hero", "Crate"}}));
}

TEST_F(ClassicDialogFunctionsTest, ABackgroundChoreIsSetOnlyWhenTheChoreAndTheElementAreFound)
{
    Results("DialogSetDialogBackgroundChore('talk', 'greeting', 'missing')");
    Results("DialogSetBranchBackgroundChore('talk', 'Greeting', 'Garden', 'missing')");
    Results("DialogSetBranchBackgroundChore('talk', 'Greeting', 'nowhere', 'wave')");
    Results("DialogSetDialogBackgroundChore('nothing', 'Greeting', 'wave')");
    EXPECT_TRUE(mDialog->mhBackgroundChore.GetObjectName().empty());
    EXPECT_TRUE(mBranch->mhBackgroundChore.GetObjectName().empty());

    Results("DialogSetDialogBackgroundChore('talk', 'greeting', 'wave')");
    Results("DialogSetBranchBackgroundChore('talk.dlg', 'GREETING', 'garden', 'wave.chore')");
    EXPECT_STREQ(mDialog->mhBackgroundChore.GetObjectName().c_str(), "wave.chore");
    EXPECT_STREQ(mBranch->mhBackgroundChore.GetObjectName().c_str(), "wave.chore");
}

} // namespace
