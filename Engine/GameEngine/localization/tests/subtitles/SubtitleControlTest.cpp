/*
 * Checks how subtitles are steered while they run: skipping to the end, callbacks that interfere
 * with the update, ids, lookup by dialog instance and shutdown. A subtitle follows a playback
 * controller; a call to Frame runs the update that shows it, carries out pending skips and fires
 * the callbacks. The fixture's callbacks write events to a log, and Log gives those since it was
 * last asked, so the order of Frame and Log calls matters. Several cases change controllers or
 * subtitles from inside a callback, while the update is still walking the subtitles.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "localization/classic/ClassicDialogLines.h"
#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "shell/seams/LocalizationSeam.h"

namespace localization_test {
namespace {

// Builds an entry as the log holds it, for example "create 5", so that cases need not know which
// ids were given out.
std::string Id(const char* kind, const Subtitle& subtitle)
{
    return std::string(kind) + " " + std::to_string(subtitle.GetID());
}

// A C++ callback that runs a step when a subtitle event arrives.
class StepCallback : public FunctionBase {
public:
    explicit StepCallback(std::function<void(int)> step) : mStep(std::move(step)) {}
    // Equal only to itself, as two std::function objects cannot be compared.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    // The event passes a pointer to the subtitle's id; without a value the step gets -1.
    void Call(void* value, MetaClassDescription*) override { mStep(value ? *static_cast<int*>(value) : -1); }

    std::function<void(int)> mStep;
};

// A skip is a request that waits for an update with a controller. The line is at 1 of 4 seconds,
// so the root moves by the 3 left, from 2 to 5. The root is marked as changed in time and only the
// line as advanced to its end.
TEST_F(SubtitleTest, AdvanceToEndMovesTheRootAtTheNextUpdateAndMarksBoth)
{
    UseClassicLines({{1, "One.", 0}});
    const Ptr<PlaybackController> root = NewController(10.0f);
    const Ptr<PlaybackController> line = NewController(4.0f);
    line->SetParent(root);
    root->SetTime(2.0f);
    line->SetTime(1.0f);
    Subtitle& subtitle = NewSubtitle();
    // Without a controller the request waits.
    subtitle.AdvanceToEnd();
    Frame();
    EXPECT_TRUE(subtitle.IsAdvanceToEndPending());
    subtitle.DisplayLanguageResource(line, Handle<LanguageResource>(String("1.langres")));
    // Giving the subtitle its controller does not carry out the waiting request; the next update
    // does.
    EXPECT_FLOAT_EQ(root->GetTime(), 2.0f);
    Frame();
    EXPECT_FALSE(subtitle.IsAdvanceToEndPending());
    // The line had 3 seconds left.
    EXPECT_FLOAT_EQ(root->GetTime(), 5.0f);
    EXPECT_NE(root->mFlags & PlaybackController::eTimeChanged, 0u);
    EXPECT_NE(line->mFlags & PlaybackController::eAdvancedToEnd, 0u);
    EXPECT_EQ(root->mFlags & PlaybackController::eAdvancedToEnd, 0u);
}

// The hidden line has the least time left, 1 second, but a contribution of 0 keeps it out of the
// choice. The other two both have 4 seconds left, so age decides.
TEST_F(SubtitleTest, AmongEqualRemainingTimesTheOlderSubtitleEndsFirst)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}, {3, "Three.", 0}});
    const Ptr<PlaybackController> older = NewController(4.0f);
    const Ptr<PlaybackController> newer = NewController(4.0f);
    const Ptr<PlaybackController> hidden = NewController(1.0f);
    hidden->SetContribution(0.0f);
    Subtitle& a = Classic(1, older);
    Subtitle& b = Classic(2, newer);
    Subtitle& c = Classic(3, hidden);
    Subtitle::AdvanceSoonestEnding();
    EXPECT_TRUE(a.IsAdvanceToEndPending());
    EXPECT_FALSE(b.IsAdvanceToEndPending());
    EXPECT_FALSE(c.IsAdvanceToEndPending());
    // Less time left wins over age.
    newer->SetTime(1.0f);
    // No update has run, so a still waits with its 4 seconds left. b now has 3 left and is chosen
    // although it is newer.
    Subtitle::AdvanceSoonestEnding();
    EXPECT_TRUE(b.IsAdvanceToEndPending());
}

TEST_F(SubtitleTest, ACreateCallbackThatCompletesTheLinesChoreLeavesTheWalkValid)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}});
    const Ptr<PlaybackController> first = NewController();
    const Ptr<PlaybackController> second = NewController();
    Subtitle& a = Classic(1, first);
    Subtitle& b = Classic(2, second);
    // b shows first (newest first) and its callback ends both lines.
    Subtitle::GetCreateCallbacks().Add(new StepCallback([&](int) {
        first->Complete();
        second->Complete();
    }));
    Frame();
    // a lost its controller before it was shown, so it logs neither event: a destroy is sent only
    // for a line whose create was sent.
    EXPECT_EQ(Log(), Id("create", b) + ", " + Id("destroy", b));
    EXPECT_EQ(a.GetController().get(), nullptr);
    EXPECT_EQ(b.GetController().get(), nullptr);
    Frame();
    EXPECT_EQ(Log(), "");
}

// The references from Classic are not kept, since they would dangle after the callback. The update
// must neither touch the subtitle it is showing nor step to the others once they are gone, and a
// further update runs on an empty list.
TEST_F(SubtitleTest, ACallbackThatDeletesSubtitlesLeavesTheWalkValid)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}, {3, "Three.", 0}});
    Classic(1, NewController());
    Classic(2, NewController());
    Classic(3, NewController());
    // The first create deletes every subtitle, itself included.
    Subtitle::GetCreateCallbacks().Add(new StepCallback([&](int) { mSubtitles.clear(); }));
    Frame();
    EXPECT_EQ(Subtitle::GetCount(), 0);
    Frame();
}

TEST_F(SubtitleTest, ALuaErrorInACallbackLeavesTheSubtitleRunning)
{
    UseClassicLines({{1, "One.", 0}});
    // The fixture's callbacks are dropped so that the failing one is first in the list. The create
    // entry in the log then shows that callbacks after it still run.
    Subtitle::ClearCallbacks();
    Subtitle::GetCreateCallbacks().Add(LuaCallback("function(id) error('broken ' .. id) end"));
    Subtitle::GetCreateCallbacks().Add(LuaCallback("Logger('create')"));
    Subtitle::GetDestroyCallbacks().Add(LuaCallback("Logger('destroy')"));
    const Ptr<PlaybackController> controller = NewController();
    Subtitle& subtitle = Classic(1, controller);
    Frame();
    controller->Complete();
    EXPECT_EQ(Log(), Id("create", subtitle) + ", " + Id("destroy", subtitle));
}

// After INT_MAX the counter goes on at 1, not at 0 or a negative number. On the second round
// INT_MAX - 1, INT_MAX and 1 are still held by living subtitles, so the next free id is 2.
TEST_F(SubtitleTest, TheIdCounterWrapsPastIdsInUse)
{
    Subtitle::SetNextID(INT_MAX - 1);
    Subtitle& a = NewSubtitle();
    EXPECT_EQ(a.GetID(), INT_MAX - 1);
    Subtitle& b = NewSubtitle();
    EXPECT_EQ(b.GetID(), INT_MAX);
    Subtitle& c = NewSubtitle();
    EXPECT_EQ(c.GetID(), 1);
    // 1 is taken now, and so is INT_MAX - 1 when the counter comes round.
    Subtitle::SetNextID(INT_MAX - 1);
    Subtitle& d = NewSubtitle();
    EXPECT_EQ(d.GetID(), 2);
    EXPECT_EQ(Subtitle::FindByID(INT_MAX), &b);
    EXPECT_EQ(Subtitle::FindByID(12345), nullptr);
}

TEST_F(SubtitleTest, ThePlayingSubtitleOfADialogInstanceIsFound)
{
    FakeDialogInstances dialogs;
    // In place until the end of the case, so that the lookups ask the fake which dialog instance a
    // controller belongs to.
    ScopedSwap<DialogRunLinks> install(&dialogs);
    UseClassicLines({{1, "One.", 0}});
    const Ptr<PlaybackController> quiet = NewController();
    const Ptr<PlaybackController> loud = NewController();
    // Both subtitles belong to instance 4. The older one has no contribution and does not count as
    // playing, so the other must be found.
    quiet->SetContribution(0.0f);
    dialogs.SetControllerDialogInstanceId(*quiet, 4);
    dialogs.SetControllerDialogInstanceId(*loud, 4);
    Classic(1, quiet);
    Subtitle& playing = Classic(1, loud);
    EXPECT_EQ(Subtitle::FindPlayingByDlgInstanceID(4), &playing);
    EXPECT_EQ(Subtitle::FindPlayingByDlgInstanceID(5), nullptr);

    // A classic run's skip reaches the subtitle it plays, and no other.
    ClassicDialogLines lines;
    lines.AdvanceSubtitleOfRun(5);
    EXPECT_FALSE(playing.IsAdvanceToEndPending());
    lines.AdvanceSubtitleOfRun(4);
    EXPECT_TRUE(playing.IsAdvanceToEndPending());
}

// Deleting and clearing are two steps in this order: the destroy and end events sent by the first
// still need the callbacks that the second removes.
TEST_F(SubtitleTest, TheScriptRuntimesShutdownReleasesControllersAndEmptiesTheLists)
{
    UseClassicLines({{1, "One.", 0}});
    const Ptr<PlaybackController> controller = NewController();
    Subtitle& subtitle = Classic(1, controller);
    // Marks one line as both first and last of a sequence, so begin comes before create and end
    // after destroy.
    subtitle.mFlags = Subtitle::eBeginsSequence | Subtitle::eEndsSequence;
    Frame();
    EXPECT_EQ(Log(), Id("begin", subtitle) + ", " + Id("create", subtitle));
    EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eLocalization> localization;
    LocalizationSeam::Get().SubtitleDeleteAll();
    EXPECT_EQ(Log(), Id("destroy", subtitle) + ", " + Id("end", subtitle));
    EXPECT_EQ(subtitle.GetController().get(), nullptr);
    // The controller outlives the subtitle's hold on it, so no completion callback may stay behind
    // on it.
    EXPECT_EQ(controller->mCompletionCallbacks.GetCount(), 0);
    LocalizationSeam::Get().SubtitleClearCallbacks();
    EXPECT_TRUE(Subtitle::GetCreateCallbacks().IsEmpty());
    EXPECT_TRUE(Subtitle::GetEndSequenceCallbacks().IsEmpty());
}

} // namespace
} // namespace localization_test
