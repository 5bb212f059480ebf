#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "localization/timedtext/TimedText.h"
#include "propertyset/CountedMethod1.h"

namespace localization_test {
namespace {

// Timed text over the game database's classic lines, with the subtitle
// events logged through Lua.
class TimedTextTest : public SubtitleTest {
protected:
    void TearDown() override
    {
        mpTimedText.reset();
        *GetTimedTextCreateChoresFlag() = 0;
        SubtitleTest::TearDown();
    }

    TimedText& Start(std::initializer_list<int> ids, int dlgInstance = 3)
    {
        DCArray<int> lines;
        for (int id : ids)
            lines.Add(id);
        mpTimedText = std::make_unique<TimedText>(dlgInstance, lines);
        return *mpTimedText;
    }

    // The current line's controller runs to its end.
    void EndLine() { mpTimedText->GetController()->Complete(); }

    std::string SubtitleId() const { return std::to_string(mpTimedText->GetSubtitle()->GetID()); }

    std::unique_ptr<TimedText> mpTimedText;
};

TEST_F(TimedTextTest, LettersGiveTheLengthAboveTheMinimum)
{
    const std::string forty(40, 'a');
    UseClassicLines({{1, forty.c_str(), 0}, {2, "Hello", 0}, {3, "[a long stage note] Hi.", 0}});
    TimedText& text = Start({1, 2, 3});
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetLength(), 3.0f);
    EndLine();
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetLength(), 1.0f);
    // Only the visible text counts.
    EndLine();
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetLength(), 1.0f);
}

TEST_F(TimedTextTest, AVoicedLineLastsItsSoundsLength)
{
    FakeVoices voices;
    ScopedSwap<SoundResources> install(&voices);
    GetMetaClassDescription<FakeVoiceSound>();
    voices.mLengths["1.wav"] = 0.5f;
    const std::string forty(40, 'a');
    UseClassicLines({{1, forty.c_str(), 0}});
    TimedText& text = Start({1});
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetLength(), 0.5f);
    EXPECT_NE(text.GetController()->mFlags & PlaybackController::eVoice, 0u);
    // The voice plays on the line's controller.
    ASSERT_EQ(voices.mAttached.size(), 1u);
    EXPECT_EQ(voices.mAttached[0].first, "1.wav");
    EXPECT_EQ(voices.mAttached[0].second, text.GetController().get());
}

TEST_F(TimedTextTest, OneVisibleLineCarriesBothBitsAndTheDialogIsToldAtTheEnd)
{
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    UseClassicLines({{1, "Only.", 0}});
    TimedText& text = Start({1}, 7);
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*text.GetController()), 7);
    Frame();
    EXPECT_EQ(text.GetSubtitle()->mFlags, uint32_t(Subtitle::eBeginsSequence | Subtitle::eEndsSequence));
    EXPECT_EQ(text.GetSubtitle()->GetDlgInstanceID(), 7);
    Frame();
    EXPECT_EQ(Log(), "begin " + SubtitleId() + ", create " + SubtitleId());
    const std::string id = SubtitleId();
    EndLine();
    EXPECT_EQ(Log(), "destroy " + id + ", end " + id);
    EXPECT_FALSE(text.IsDone());
    Frame();
    EXPECT_TRUE(text.IsDone());
}

// F6: a missing line between two visible ones leaves the sequence whole.
TEST_F(TimedTextTest, AMissingLineBetweenVisibleOnesGivesOneBeginAndOneEnd)
{
    UseClassicLines({{1, "First.", 0}, {3, "Last.", 0}});
    TimedText& text = Start({1, 2, 3});
    EXPECT_EQ(text.GetLineCount(), 3);
    EXPECT_EQ(text.GetBeginSequenceIndex(), 0);
    EXPECT_EQ(text.GetEndSequenceIndex(), 2);
    Frame();
    Frame();
    const std::string first = SubtitleId();
    EndLine();
    Frame();
    Frame();
    const std::string last = SubtitleId();
    EXPECT_EQ(text.GetSubtitle()->mFlags, uint32_t(Subtitle::eEndsSequence));
    EndLine();
    Frame();
    EXPECT_TRUE(text.IsDone());
    EXPECT_EQ(Log(), "begin " + first + ", create " + first + ", destroy " + first + ", create " + last + ", destroy " +
                         last + ", end " + last);
    EXPECT_EQ(Subtitle::GetActiveSequenceCount(), 0);
}

TEST_F(TimedTextTest, ASkipDuringTheSecondOfFourLinesEndsItAndFinishes)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}, {3, "Three.", 0}, {4, "Four.", 0}});
    TimedText& text = Start({1, 2, 3, 4});
    Frame();
    EndLine();
    Frame();
    Frame();
    const std::string second = SubtitleId();
    text.GetController()->SetTime(0.5f);
    text.Skip();
    // The line jumps to its end at the next update and then completes.
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetTime(), text.GetController()->GetLength());
    EndLine();
    Frame();
    EXPECT_TRUE(text.IsDone());
    const std::string log = Log();
    EXPECT_NE(log.find("destroy " + second), std::string::npos) << log;
    EXPECT_EQ(log.find("create " + std::to_string(std::stoi(second) + 1)), std::string::npos) << log;
}

// The controllers' own frame steps end each line: the next starts on the
// same controller from time 0.
TEST_F(TimedTextTest, LinesFollowEachOtherAsTheControllerRunsOut)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}});
    TimedText& text = Start({1, 2});
    Frame();
    int steps = 0;
    while (!text.IsDone() && steps < 40) {
        PlaybackController::UpdateAll(0.25f, 0.25f);
        Frame();
        ++steps;
    }
    EXPECT_TRUE(text.IsDone());
    // Two lines of the minimum second each, and a step or two between them.
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 14);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), 'c'), 2) << log; // two creates
}

TEST_F(TimedTextTest, AnExchangeWithoutLinesFinishesAtTheFirstUpdate)
{
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    UseClassicLines({{1, "One.", 0}});
    TimedText& text = Start({});
    EXPECT_FALSE(text.IsDone());
    Frame();
    EXPECT_TRUE(text.IsDone());
    EXPECT_EQ(Log(), "");
}

// With the create-chores switch on, a generated chore plays in place of the
// lines: no subtitle, and the timed text is done at the update after the
// chore completes, the dialog told once.
TEST_F(TimedTextTest, ChoreModePlaysAGeneratedChoreAndFinishesWhenItCompletes)
{
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> install(&dialogs);
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}});
    *GetTimedTextCreateChoresFlag() = 1;
    TimedText& text = Start({1, 2}, 4);
    EXPECT_TRUE(text.IsChoreMode());
    const Ptr<PlaybackController> chore = text.GetController();
    ASSERT_TRUE(chore);
    EXPECT_EQ(chore, text.GetChoreController());
    EXPECT_FALSE(text.GetLineController());
    EXPECT_NE(chore->mFlags & PlaybackController::eGeneratedChore, 0u);
    EXPECT_EQ(chore->mPriority, TimedText::kGeneratedChorePriority);
    const Chore* generated = chore->GetObjData<Chore>(Symbol(TimedText::kGeneratedChoreName), false);
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->GetResourceCount(), 0);
    EXPECT_EQ(text.GetSubtitle(), nullptr);

    Frame();
    EXPECT_FALSE(text.IsDone());
    for (int step = 0; step < 10 && !(chore->mFlags & PlaybackController::eDone); ++step)
        PlaybackController::UpdateAll(0.25f, 0.25f);
    EXPECT_NE(chore->mFlags & PlaybackController::eDone, 0u);
    EXPECT_FALSE(text.IsDone());
    Frame();
    EXPECT_TRUE(text.IsDone());
    Frame();
    EXPECT_EQ(dialogs.mTimedTextsDone, std::vector<int>{4});
    EXPECT_EQ(Log(), "");
}

// Ending a run's timed texts completes the generated chore only when asked.
TEST_F(TimedTextTest, EndingTheRunCompletesTheGeneratedChoreWhenAsked)
{
    UseClassicLines({{1, "One.", 0}});
    *GetTimedTextCreateChoresFlag() = 1;
    DialogTimedText& kept = Start({1});
    kept.EndForRun(false);
    Frame();
    EXPECT_FALSE(kept.IsDone());
    kept.EndForRun(true);
    EXPECT_NE(kept.GetController()->mFlags & PlaybackController::eDone, 0u);
    Frame();
    EXPECT_TRUE(kept.IsDone());
}

// The mode is the one the timed text was made in: switching it meanwhile
// changes nothing for a timed text under way.
TEST_F(TimedTextTest, TheModeIsKeptFromConstruction)
{
    UseClassicLines({{1, "One.", 0}, {2, "Two.", 0}});
    TimedText& text = Start({1, 2});
    *GetTimedTextCreateChoresFlag() = 1;
    Frame();
    EXPECT_FALSE(text.IsChoreMode());
    EXPECT_FALSE(text.IsDone());
    EXPECT_TRUE(text.GetController()->mFlags & PlaybackController::ePlaying);
    Frame();
    EXPECT_EQ(Log(), "begin " + SubtitleId() + ", create " + SubtitleId());
}

// The completion callback names its timed text and member: it is equal only
// to one for the same timed text, and without a target it does nothing.
TEST_F(TimedTextTest, TheCompletionCallbackIsEqualOnlyForItsOwnTimedText)
{
    using Completion = Method1<TimedText, PlaybackController, Ptr<TimedText>>;
    UseClassicLines({{1, "One.", 0}});
    TimedText& first = Start({1});
    TimedText second(3, DCArray<int>());
    Completion a(Ptr<TimedText>(&first), &TimedText::OnControllerComplete);
    Completion same(Ptr<TimedText>(&first), &TimedText::OnControllerComplete);
    Completion other(Ptr<TimedText>(&second), &TimedText::OnControllerComplete);
    EXPECT_TRUE(a.IsEqual(&same));
    EXPECT_FALSE(a.IsEqual(&other));
    EXPECT_EQ(a.GetTarget(), &first);
    Completion none(Ptr<TimedText>(), &TimedText::OnControllerComplete);
    none.Call(nullptr, nullptr);

    // A call sets the pending mark: the next update starts the next line.
    Frame();
    a.Call(first.GetController().get(), nullptr);
    Frame();
    EXPECT_TRUE(first.IsDone());
}

} // namespace
} // namespace localization_test
