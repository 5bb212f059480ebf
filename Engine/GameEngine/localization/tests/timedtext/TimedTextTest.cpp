#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "localization/timedtext/TimedText.h"

namespace localization_test {
namespace {

// Timed text over the game database's classic lines, with the subtitle
// events logged through Lua.
class TimedTextTest : public SubtitleTest {
protected:
    void TearDown() override
    {
        mpTimedText.reset();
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
    ScopedSeam<SoundSeam> install(&voices);
    GetMetaClassDescription<FakeVoiceSound>();
    voices.mLengths["1.wav"] = 0.5f;
    const std::string forty(40, 'a');
    UseClassicLines({{1, forty.c_str(), 0}});
    TimedText& text = Start({1});
    Frame();
    EXPECT_FLOAT_EQ(text.GetController()->GetLength(), 0.5f);
    EXPECT_NE(text.GetController()->mFlags & PlaybackController::eVoice, 0u);
}

TEST_F(TimedTextTest, OneVisibleLineCarriesBothBitsAndTheDialogIsToldAtTheEnd)
{
    FakeDialogInstances dialogs;
    ScopedSeam<DialogSeam> install(&dialogs);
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
    ScopedSeam<DialogSeam> install(&dialogs);
    UseClassicLines({{1, "One.", 0}});
    TimedText& text = Start({});
    EXPECT_FALSE(text.IsDone());
    Frame();
    EXPECT_TRUE(text.IsDone());
    EXPECT_EQ(Log(), "");
}

} // namespace
} // namespace localization_test
