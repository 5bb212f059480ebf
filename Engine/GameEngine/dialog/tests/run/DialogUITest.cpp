#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/maps/ActorAgentMapper.h"
#include "animation/manager/AnimationManager.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/tests/run/DialogRunTestSupport.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A timed text whose state the test sets; records its end in a log.
class FakeTimedText : public DialogTimedText {
public:
    FakeTimedText(int runId, std::vector<std::string>& log, const char* name) : mRunId(runId), mLog(log), mName(name) {}
    ~FakeTimedText() override { mLog.push_back(std::string("deleted ") + mName); }
    int GetRunId() const override { return mRunId; }
    bool IsDone() const override { return mbDone; }
    Ptr<PlaybackController> GetController() const override { return {}; }
    void EndForRun(bool completeController) override
    {
        mLog.push_back(std::string("ended ") + mName + (completeController ? " with its controller" : ""));
    }

    bool mbDone = false;

private:
    int mRunId;
    std::vector<std::string>& mLog;
    const char* mName;
};

class DialogUITest : public DialogRunTest {
protected:
    static DialogUI& UI() { return *DialogUI::Get(); }
    FakeTimedText* AddText(int runId, const char* name)
    {
        auto* text = new FakeTimedText(runId, mLog, name);
        UI().AddTimedText(text);
        return text;
    }
    std::vector<int> RunIdsOfTexts() const
    {
        std::vector<int> ids;
        for (const Ptr<DialogTimedText>& text : DialogUI::Get()->GetTimedTexts())
            ids.push_back(text->GetRunId());
        return ids;
    }
    std::vector<std::string> mLog;
};

// Acceptance 5: each event's callbacks run in list order with the run id,
// and a callback may unlink itself.
TEST_F(DialogUITest, EachEventCallsItsListInOrderAndACallbackMayUnlinkItself)
{
    for (int event = 0; event < DialogUI::eEventCount; ++event) {
        std::vector<int> calls;
        Callbacks& list = UI().GetCallbacks(DialogUI::Event(event));
        list.Clear();
        list.Add(new IdRecorder(calls, &list, 1));
        list.Add(new IdRecorder(calls, nullptr, 2));
        list.Add(new IdRecorder(calls));
        UI().Fire(DialogUI::Event(event), 42);
        UI().Fire(DialogUI::Event(event), 43);
        EXPECT_THAT(calls, ElementsAre(1, 2, 42, 2, 43)) << event;
    }
    // A setter leaves one script callback, however often it is called.
    UI().SetCallback(DialogUI::eItemBegin, String("OnItem"));
    UI().SetCallback(DialogUI::eItemBegin, String("OnItemAgain"));
    EXPECT_EQ(UI().GetCallbacks(DialogUI::eItemBegin).GetCount(), 1);
}

// Acceptance 5: finished timed texts are deleted in the update, the others
// keep their order; ending a run's texts reaches only that run's.
TEST_F(DialogUITest, FinishedTimedTextsAreDeletedInTheUpdate)
{
    AddText(1, "first");
    FakeTimedText* middle = AddText(2, "middle");
    AddText(3, "last");
    EXPECT_EQ(UI().FindTimedTextByID(2), middle);
    EXPECT_EQ(UI().FindTimedTextByID(9), nullptr);
    middle->mbDone = true;
    UI().Update();
    EXPECT_THAT(RunIdsOfTexts(), ElementsAre(1, 3));
    EXPECT_THAT(mLog, ElementsAre("deleted middle"));

    mLog.clear();
    UI().EndTimedTexts(9);
    EXPECT_THAT(mLog, IsEmpty());
    UI().EndTimedTexts(3);
    *GetTimedTextCreateChoresFlag() = 1;
    UI().EndTimedTexts(1);
    *GetTimedTextCreateChoresFlag() = 0;
    EXPECT_THAT(mLog, ElementsAre("ended last", "ended first with its controller"));
    EXPECT_THAT(RunIdsOfTexts(), ElementsAre(1, 3)) << "ended, not deleted";

    mLog.clear();
    DialogUI::ClearPending();
    EXPECT_THAT(mLog, ElementsAre("deleted first", "deleted last"));
}

// The list of timed texts is a container of counted pointers without a
// description of its own: its elements take the one all counted pointers
// share.
TEST_F(DialogUITest, TheTimedTextsAreAContainerOfCountedPointers)
{
    FakeTimedText* text = AddText(4, "shown");
    auto& list = const_cast<DCArray<Ptr<DialogTimedText>>&>(UI().GetTimedTexts());
    ContainerInterface& container = list;
    EXPECT_EQ(container.GetNumElements(), 1);
    EXPECT_EQ(container.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>());
    EXPECT_EQ(static_cast<Ptr<DialogTimedText>*>(container.GetElement(0))->get(), text);
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("DCArray<Ptr<DialogTimedText>>")), nullptr);
}

// A reaped run ends its timed texts.
TEST_F(DialogUITest, AReapedRunEndsItsTimedTexts)
{
    const int id = Run("Intro");
    AddText(id, "shown");
    Manager().Update();
    EXPECT_THAT(mLog, IsEmpty());
    Manager().Update();
    EXPECT_THAT(mLog, ElementsAre("ended shown"));
}

// The localization seam's own timed text shows nothing: it is done at its
// first update and then deleted by the UI.
TEST_F(DialogUITest, TheStandInTimedTextIsDoneAtItsFirstUpdate)
{
    DialogTimedText* text = UI().CreateTimedText(5, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetRunId(), 5);
    EXPECT_FALSE(text->IsDone());
    EXPECT_FALSE(DialogUI::GetTimedTextController(text));
    Periodic::UpdateAll();
    EXPECT_TRUE(UI().GetTimedTexts().IsEmpty());
}

// Acceptance 5: PlayOnSpeaker follows the actor map and then the dialog
// manager's chore-agent remap; an agent without an animation manager, or an
// animation that does not load, plays nothing.
TEST_F(DialogUITest, PlayOnSpeakerFollowsTheRemap)
{
    mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
    auto* actors = static_cast<ActorAgentMapper*>(GetMetaClassDescription<ActorAgentMapper>()->New());
    actors->mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Alice"), true);
    Cache().AddObject<ActorAgentMapper>("actors.aam", actors);
    AddAnimation("wave.anm", 1.0f);
    ASSERT_NE(AnimationManager::FindOrCreate(Agent::FindAgent(Symbol("Bob"))), nullptr);
    const Handle<Animation> wave("wave.anm");
    Ptr<PlaybackController> controller = PlaybackController::Create();
    EXPECT_FALSE(DialogUI::PlayOnSpeaker(String("keeper"), wave, controller)) << "Alice has no animation manager";
    EXPECT_FALSE(DialogUI::PlayOnSpeaker(String("nobody"), wave, controller));
    Map<String, String> remap;
    remap[String("Alice")] = String("Bob");
    Manager().SetChoreAgentRemap(remap);
    EXPECT_TRUE(DialogUI::PlayOnSpeaker(String("keeper"), wave, controller));
    EXPECT_FALSE(DialogUI::PlayOnSpeaker(String("keeper"), Handle<Animation>("missing.anm"), controller));
    controller->Complete();
}

TEST_F(DialogUITest, TheLocalDatabasePreferenceIsReadFromThePreferences)
{
    EXPECT_FALSE(GetUseOnlyLocalDatabasePref());
    mpPrefs->SetKeyValue(Symbol("SQL Use Only Local Database"), true, true);
    EXPECT_TRUE(GetUseOnlyLocalDatabasePref());
    mpPrefs->SetKeyValue(Symbol("SQL Use Only Local Database"), String("yes"), true);
    EXPECT_FALSE(GetUseOnlyLocalDatabasePref()) << "a key of another type counts as absent";
}

} // namespace
} // namespace dialog_run_test
