#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dialog/tests/run/DialogPlayTestSupport.h"
#include "support/TempDir.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;

// velmora-dlg writes it from Play.dlg.txt beside it (the tool's test keeps
// the two in step): the interactive dialog "Chat" and the solo item "Shout".
const char* const kPlayFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/dialog/tests/data/Play.dlg";

// The tool's dialogs run through the manager, every event and script noted
// by a Lua recorder in the order the run makes them; the sanitizer's leak
// check at exit sees whatever a run leaves behind.
class DialogToolMadeRunTest : public DialogPlayTest {
protected:
    void SetUp() override
    {
        DialogPlayTest::SetUp();
        const std::string bytes = velmora_test::TempDir::ReadFile(kPlayFixture);
        ASSERT_FALSE(bytes.empty());
        mDir.WriteFile("Play.dlg", bytes);
        ASSERT_NE(Play().GetObject(), nullptr);
        RecordEvents();
    }
    static Handle<DialogResource> Play() { return Handle<DialogResource>("Play.dlg"); }
    static int RunPlay(const char* name) { return Manager().RunDialog(Play(), String(name), String()); }
    static std::string E(const char* event, int id) { return std::string(event) + " " + std::to_string(id); }
    void Choose(int id, int index)
    {
        Lua("log = {}");
        Manager().GetDialogInstance(id)->SelectChoice(index);
        Frames(2);
    }
};

// Acceptance 6: the solo item plays its first exchange, then its second on
// the next run; while it plays it is the current run.
TEST_F(DialogToolMadeRunTest, ASoloItemRunsToItsEndWithItsEventsInOrder)
{
    const int id = RunPlay("Shout");
    Frame();
    EXPECT_EQ(Manager().GetCurrentInstanceId(), id) << "the one solo item running";
    const DialogItemInstance* shout = Manager().GetDialogInstance(id)->GetSoloItemInstance();
    ASSERT_NE(shout, nullptr);
    Frames(2);
    EXPECT_THAT(ScriptLog(),
                ElementsAre(E("DialogBegin", id), E("ItemBegin", id), "enter Shout", E("ExchangeBegin", id),
                            E("ExchangeEnd", id), E("ItemEnd", id), E("DialogEnd", id)));
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(Manager().GetCurrentInstanceId(), -1);

    const int first = RunPlay("Shout");
    const int second = RunPlay("Shout");
    Frame();
    EXPECT_EQ(Manager().CountSoloItemInstances(), 2);
    EXPECT_EQ(Manager().GetCurrentInstanceId(), -1) << "two solo items: none is current";
    EXPECT_EQ(Manager().GetDialogInstance(first)->GetSoloItemInstance()->GetCurrentExchangeIndex(), 1);
    Frames(2);
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_NE(first, second);
}

// Acceptance 6: the interactive dialog: its enter item, a choice that jumps
// to another branch and back, and the choice whose exit trigger ends it.
TEST_F(DialogToolMadeRunTest, AnInteractiveDialogRunsToItsEndWithItsEventsInOrder)
{
    const int id = RunPlay("Chat");
    Frames(2);
    EXPECT_THAT(ScriptLog(),
                ElementsAre(E("DialogBegin", id), E("BranchBegin", id), "enter Start", E("ItemBegin", id),
                            E("ExchangeBegin", id), E("ExchangeEnd", id), E("ItemEnd", id), E("NewChoice", id)));
    DialogInstance* run = Manager().GetDialogInstance(id);
    ASSERT_EQ(run->GetNumChoices(), 2);
    EXPECT_EQ(run->GetChoiceName(0), "Ask about the weather");
    EXPECT_EQ(run->GetChoiceName(1), "Goodbye");
    EXPECT_EQ(Manager().GetCurrentInstanceId(), id);

    Choose(id, 0);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), E("BranchBegin", id), E("NewChoice", id)));
    Choose(id, 0);
    EXPECT_THAT(ScriptLog(), ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id),
                                         E("ItemEnd", id), E("BranchEnd", id), E("NewChoice", id)));
    EXPECT_EQ(run->GetNumChoices(), 2) << "back in Start: its choices, not its enter item";
    Choose(id, 1);
    EXPECT_THAT(ScriptLog(),
                ElementsAre(E("ItemBegin", id), E("ExchangeBegin", id), E("ExchangeEnd", id), "exit Goodbye",
                            E("ItemEnd", id), "exit Start", E("BranchEnd", id), E("DialogEnd", id)));
    EXPECT_FALSE(Manager().IsActive());
    EXPECT_EQ(DialogUI::Get()->GetTimedTexts().GetSize(), 0);
    PlaybackController::DeleteUnreferenced();
    EXPECT_EQ(PlaybackController::GetCount(), mControllersAtStart) << "no controller left";
    // What lasts is the items' state: where each goes next, what was said.
    Manager().Update();
    for (const auto& [id, item] : Play().GetObject()->mResItems) {
        if (PropertySet* state = StateOf(*item)) {
            EXPECT_GT(state->GetNumKeys(false), 0) << item->mName;
        }
    }
    EXPECT_EQ(StateOf(*Play().GetObject()->FindDialog(String("Chat"))), nullptr) << "no state for the dialog";
}

// Stopping a run in the middle of an exchange ends its chores, timed texts
// and element instances; the item states it leaves are only what changed.
TEST_F(DialogToolMadeRunTest, AStoppedRunLeavesNothingPlaying)
{
    const int id = RunPlay("Chat");
    Frame();
    ASSERT_NE(Manager().GetDialogInstance(id)->GetCurrentItemInstance(), nullptr);
    Manager().StopInstance(id);
    Frame();
    EXPECT_FALSE(Manager().IsActive());
    Frame();
    EXPECT_EQ(DialogUI::Get()->GetTimedTexts().GetSize(), 0);
}

} // namespace
} // namespace dialog_run_test
