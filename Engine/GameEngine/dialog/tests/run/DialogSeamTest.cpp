#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dialog/run/DialogRunLinks.h"
#include "dialog/tests/run/DialogRunTestSupport.h"
#include "dialog/tests/run/DialogScriptTestSupport.h"
#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "script/tests/ScriptChunks.h"
#include "shell/seams/DialogSeam.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What the shell, the scenes and the script runtime reach through the seam.
TEST_F(DialogRunTest, TheSeamReachesTheRunsByTheirIds)
{
    DialogSeam& seam = DialogSeam::Get();
    const int id = Run("Intro");
    auto* waiter = new IdRecorder(mWoken);
    EXPECT_TRUE(seam.DialogInstanceAddEndCallback(id, waiter));
    EXPECT_FALSE(seam.DialogInstanceAddEndCallback(99, new IdRecorder(mWoken))) << "let go of";
    seam.DialogInstanceRemoveEndCallback(id, *waiter);
    EXPECT_EQ(Manager().GetDialogInstance(id)->GetStopCallbacks().GetCount(), 0);
    Wait(id);

    // The runs' links to the lines' controllers, which the libraries above
    // reach directly.
    DialogRunLinks& links = DialogRunLinks::Get();
    bool spoken = false;
    EXPECT_TRUE(links.GetDialogInstanceSpoken(id, spoken));
    EXPECT_TRUE(spoken);
    EXPECT_FALSE(links.GetDialogInstanceSpoken(99, spoken));

    Ptr<PlaybackController> controller = PlaybackController::Create();
    EXPECT_EQ(links.GetControllerDialogInstanceId(*controller), -1);
    links.SetControllerDialogInstanceId(*controller, id);
    EXPECT_EQ(links.GetControllerDialogInstanceId(*controller), id);
    links.DialogInstanceOnTimedTextDone(id);
    links.DialogInstanceOnTimedTextDone(99);

    EXPECT_EQ(seam.GetCurrentDialogInstanceId(), -1);
    EXPECT_EQ(links.GetCurrentDialogInstanceId(), -1);
    seam.DialogManagerUpdate();
    EXPECT_EQ(seam.GetCurrentDialogInstanceId(), id);
    EXPECT_EQ(links.GetCurrentDialogInstanceId(), id);
    // Its start branch offers nothing: the next update ends it.
    seam.DialogManagerUpdate();
    EXPECT_THAT(mWoken, ElementsAre(id));
    seam.DialogManagerReset();
    EXPECT_FALSE(Manager().IsActive());
    controller->Complete();
}

// The shutdown's release of the logic set resets the manager, then empties
// the set.
TEST_F(DialogRunTest, ReleasingTheLogicSetResetsTheRunsAndEmptiesTheSet)
{
    DialogSeam::Get().InitDialogLogicProps();
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(dialog_logic_props::GetDialogLogicProps().GetHandleObjectInfo()->mFlags & HandleObjectInfo::eNoPurge);
    store->SetKeyValue(Symbol("state"), 1, true);
    Run("Bark");
    DialogSeam::Get().ReleaseDialogLogicProps();
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(store->GetNumKeys(false), 0);
}

// The exchange-repeated callback is the named function called with the id;
// a name is never run as script text.
TEST_F(DialogScriptTest, TheExchangeRepeatedCallbackCallsTheNamedFunctionWithTheId)
{
    Manager().CallExchangeRepeatedCallback(17);
    EXPECT_THAT(ScriptLog(), IsEmpty()) << "no name, no call";
    Manager().SetExchangeRepeatedCallback(String("Note"));
    Manager().CallExchangeRepeatedCallback(17);
    EXPECT_THAT(ScriptLog(), ElementsAre("17"));

    Manager().SetExchangeRepeatedCallback(String("Note('injected') Note"));
    Manager().CallExchangeRepeatedCallback(18);
    EXPECT_THAT(ScriptLog(), ElementsAre("17"));
    EXPECT_THAT(Texts(), testing::Contains("Function \"Note('injected') Note\" does not exist."));
}

// A script callback set on an event gets the run id; the test function is
// referenced and let go of.
TEST_F(DialogScriptTest, ScriptCallbacksGetTheRunId)
{
    DialogUI& ui = *DialogUI::Get();
    ui.SetCallback(DialogUI::eItemBegin, String("Note"));
    ui.Fire(DialogUI::eItemBegin, 5);
    EXPECT_THAT(ScriptLog(), ElementsAre("5"));

    ui.SetDlgTestCallback(String("Note"));
    const int first = ui.GetDlgTestCallback();
    EXPECT_GT(first, 0);
    ui.SetDlgTestCallback(String("Note"));
    EXPECT_GT(ui.GetDlgTestCallback(), 0);
    ui.ClearDlgTestCallback();
    EXPECT_EQ(ui.GetDlgTestCallback(), 0);
}

} // namespace
} // namespace dialog_run_test
