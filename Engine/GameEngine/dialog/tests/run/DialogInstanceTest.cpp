#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/tests/run/DialogRunTestSupport.h"

namespace dialog_run_test {
namespace {

using testing::ElementsAre;
using velmora_test::ConsoleLine;

class DialogInstanceTest : public DialogRunTest {
protected:
    // A chore of nothing, 10 s long, in the cache with the flags given (2:
    // fades, 4: loops).
    void AddChore(const char* name, uint32_t flags)
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mFlags.mFlags = flags;
        chore->mLength = 10.0f;
        Cache().AddObject<Chore>(String(name), chore);
    }
    static std::vector<int> Priorities(const DialogInstance& run, const char* chore)
    {
        const auto found = run.GetBGChores().find(String(chore));
        if (found == run.GetBGChores().end())
            return {};
        return std::vector<int>(found->second.mPriorityStack.begin(), found->second.mPriorityStack.end());
    }
};

// Acceptance 3: asked for at two priorities (what element instances do under
// behaviour bit 4), the chore plays once; it goes back to the first priority
// when the second stops asking and fades out when both have stopped.
TEST_F(DialogInstanceTest, ABackgroundChoreAskedForTwicePlaysOnceAndFadesWhenBothStop)
{
    AddChore("bg.chore", 0x2 | 0x4);
    DialogInstance run(Talk(), nullptr);
    run.SetID(7);
    run.AddBGChore(String("bg.chore"), -978);
    ASSERT_TRUE(run.HasBGChore(String("bg.chore")));
    const Ptr<PlaybackController> controller = run.GetBGChores().begin()->second.mChorePBC;
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eFadingIn);
    EXPECT_TRUE(controller->mFlags & PlaybackController::eLooping);
    EXPECT_EQ(controller->mPriority, -978);

    FadeInFully();
    run.AddBGChore(String("bg.chore"), -958);
    EXPECT_EQ(run.GetBGChores().size(), 1u);
    EXPECT_EQ(run.GetBGChores().begin()->second.mChorePBC, controller) << "one playback";
    EXPECT_EQ(controller->mPriority, -958);
    EXPECT_THAT(Priorities(run, "bg.chore"), ElementsAre(-978, -958));

    run.RemoveBGChore(String("bg.chore"));
    EXPECT_EQ(controller->mPriority, -978);
    EXPECT_TRUE(run.HasBGChore(String("bg.chore")));
    run.RemoveBGChore(String("bg.chore"));
    EXPECT_FALSE(run.HasBGChore(String("bg.chore")));
    EXPECT_TRUE(controller->mFlags & PlaybackController::eFadingOut);
    EXPECT_FLOAT_EQ(controller->mFadeDuration, 0.25f);
    run.RemoveBGChore(String("bg.chore"));
}

// A chore without the fade bit starts at once and ends at once.
TEST_F(DialogInstanceTest, AChoreWithoutTheFadeBitStartsAndEndsAtOnce)
{
    AddChore("cut.chore", 0);
    DialogInstance run(Talk(), nullptr);
    run.AddBGChore(String("cut.chore"), -978);
    const Ptr<PlaybackController> controller = run.GetBGChores().begin()->second.mChorePBC;
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->mFlags & PlaybackController::eFadingIn);
    EXPECT_FALSE(controller->mFlags & PlaybackController::eLooping);
    EXPECT_TRUE(controller->mFlags & PlaybackController::ePlaying);
    run.RemoveBGChore(String("cut.chore"));
    EXPECT_TRUE(controller->mFlags & PlaybackController::eDone);
}

// Acceptance 3: destroying a run with two chores prints two lines at level 2
// and ends both, even one still asked for twice.
TEST_F(DialogInstanceTest, DestroyingARunRemovesEveryChoreWithALineEach)
{
    AddChore("a.chore", 0);
    AddChore("b.chore", 0);
    Ptr<PlaybackController> a;
    Ptr<PlaybackController> b;
    {
        DialogInstance run(Talk(), nullptr);
        run.AddBGChore(String("a.chore"), -978);
        run.AddBGChore(String("a.chore"), -958);
        run.AddBGChore(String("b.chore"), -978);
        a = run.GetBGChores().find(String("a.chore"))->second.mChorePBC;
        b = run.GetBGChores().find(String("b.chore"))->second.mChorePBC;
        mCapture.Clear();
    }
    EXPECT_THAT(mCapture.Lines(), ElementsAre(ConsoleLine{2, "", "Removing BG Chore: a.chore"},
                                              ConsoleLine{2, "", "Removing BG Chore: b.chore"}));
    EXPECT_TRUE(a->mFlags & PlaybackController::eDone);
    EXPECT_TRUE(b->mFlags & PlaybackController::eDone);
}

// A run locks its resource while it lives; without a dialog the choice
// queries answer empty; an unknown solo item stops the run.
TEST_F(DialogInstanceTest, ARunLocksItsResourceAndAnswersNoChoicesWithoutADialog)
{
    HandleObjectInfo* record = Talk().GetHandleObjectInfo();
    const int locks = record->mLockCount;
    {
        DialogInstance run(Talk(), nullptr);
        EXPECT_EQ(record->mLockCount, locks + 1);
        EXPECT_EQ(run.GetNumChoices(), 0);
        EXPECT_EQ(run.GetChoiceDispText(0), "");
        EXPECT_EQ(run.GetChoiceUserdata(0), Symbol());
        EXPECT_FALSE(run.GetChoiceTexture(0).GetHandleObjectInfo());
        run.SelectChoice(0);
        run.RunSoloItem(String("Missing"));
        EXPECT_TRUE(run.IsFinished()) << "an unknown solo item stops the run";
    }
    EXPECT_EQ(record->mLockCount, locks);
}

} // namespace
} // namespace dialog_run_test
