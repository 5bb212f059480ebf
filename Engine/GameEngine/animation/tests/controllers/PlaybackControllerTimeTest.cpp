/*
 * Checks how a controller's time moves and where it comes to rest: wrapping, clamping, refusing
 * bad input, ending, and following a parent. The table-driven tests make a fresh controller for
 * each row, then either place it with SetTime or play it and step frames. Two values are watched,
 * the controller's own time and the time it samples at, which differ only while it follows a
 * parent. Console output is captured, so an unexpected report fails a test as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "animation/tests/controllers/ControllerTestSupport.h"

namespace animation_test {
namespace {

using testing::ElementsAre;
using PC = PlaybackController;

using TimeTest = ControllerTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A playing controller at `start`, stepped once by `step`.
struct LoopCase {
    float mLength;
    float mStart;
    // Multiplies the step; a negative scale plays backwards.
    float mTimeScale;
    float mStep;
    float mTime;
    int mLoops;
};

TEST_F(TimeTest, LoopingWrapsCountOneLoopPerLength)
{
    // The new time is start + step * scale, brought back into the length by whole lengths. 0.9 +
    // 2.35 = 3.25 drops three lengths of 1 and leaves 0.25; backwards, 0.1 - 2.35 = -2.25 gains
    // three and gives 0.75. 40.125 on length 0.5 is 80 loops with 0.125 left.
    const LoopCase cases[] = {
        {1.0f, 0.9f, 1.0f, 0.3f, 0.2f, 1},
        {1.0f, 0.9f, 1.0f, 2.35f, 0.25f, 3},
        {1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0}, // the end itself is no wrap
        {2.0f, 0.0f, 0.5f, 9.0f, 0.5f, 2}, // the time scale applies
        // Backwards: below 0 to the end.
        {1.0f, 0.1f, -1.0f, 0.3f, 0.8f, 1},
        {1.0f, 0.1f, -1.0f, 2.35f, 0.75f, 3},
        // More wraps than are stepped one by one: the count is computed.
        {0.5f, 0.0f, 1.0f, 40.125f, 0.125f, 80},
        {0.5f, 0.375f, -1.0f, 40.0f, 0.375f, 80},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.mLength << " start " << c.mStart << " scale " << c.mTimeScale
                                        << " step " << c.mStep);
        PC* controller = New(c.mLength, PC::eLooping);
        controller->mTimeScale = c.mTimeScale;
        controller->SetTime(c.mStart);
        controller->Play();
        // This first update after Play leaves the time at mStart; the second one moves it by
        // mStep.
        Frame();
        Frame(c.mStep);
        // Sums such as 0.9 + 0.3 are not exact in float, hence the tolerance.
        EXPECT_NEAR(controller->GetTime(), c.mTime, 1e-6f);
        EXPECT_EQ(controller->mLoops, c.mLoops);
        EXPECT_FALSE(controller->mFlags & PC::eEndReached);
    }
    EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(TimeTest, AHugeStepOnTheShortestLengthReturnsAtOnce)
{
    PC* controller = New(0.0001f, PC::eLooping);
    controller->Play();
    Frame();
    // About 10^5 lengths: counted, not stepped.
    Frame(10.0f);
    // 10 / 0.0001 is 100000, but 0.0001 has no exact float, so the count may be slightly off.
    EXPECT_NEAR(controller->mLoops, 100000, 2);
    EXPECT_GE(controller->GetTime(), 0.0f);
    EXPECT_LE(controller->GetTime(), 0.0001f);
    // Far more loops than an int holds: the count stops at its largest value.
    controller->mTimeScale = 1e30f;
    // 1e30 / 0.0001 is about 1e34 loops. Converting a float that large to int is undefined in C++,
    // so the limit has to apply before the conversion.
    Frame(1.0f);
    EXPECT_EQ(controller->mLoops, INT32_MAX);
    EXPECT_GE(controller->GetTime(), 0.0f);
    EXPECT_LE(controller->GetTime(), 0.0001f);
    EXPECT_TRUE(ConsoleTexts().empty());
}

// SetTime on a controller of length 2.
struct PlaceCase {
    bool mbLooping;
    float mTime;
    float mPlaced;
};

TEST_F(TimeTest, SetTimeClampsOrWrapsAndNegativeTimesWrapFromTheEnd)
{
    // On length 2 without looping, 5 stops at 2, but -0.5 counts back from the end to 1.5, and
    // -2.5 needs two lengths to reach 1.5 as well. Looping, 5 drops two lengths to 1, while
    // exactly 2 stays 2 and does not become 0.
    const PlaceCase cases[] = {
        {false, 1.0f, 1.0f}, {false, -0.5f, 1.5f}, {false, 5.0f, 2.0f}, {false, -2.5f, 1.5f}, {false, 2.0f, 2.0f},
        {false, 0.0f, 0.0f}, {true, 5.0f, 1.0f},   {true, -0.5f, 1.5f}, {true, 2.0f, 2.0f},   {false, kInf, 2.0f},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mbLooping ? "looping " : "") << c.mTime);
        PC* controller = New(2.0f, c.mbLooping ? uint32_t(PC::eLooping) : 0u);
        controller->SetTime(c.mTime);
        EXPECT_EQ(controller->GetTime(), c.mPlaced);
        EXPECT_EQ(controller->mSampleTime, c.mPlaced);
    }
    EXPECT_TRUE(ConsoleTexts().empty());
}

// Times that cannot be placed: the console line, and time 0.
struct BadTimeCase {
    const char* mpName;
    float mLength;
    bool mbLooping;
    float mTime;
};

TEST_F(TimeTest, BadTimesAreReportedAndBecomeZero)
{
    // Infinity is clamped without looping, but has no remainder to wrap to. The huge time lies
    // inside its length and is refused for its size alone. With length 0 there is nothing to wrap
    // by.
    const BadTimeCase cases[] = {
        {"not a number", 2.0f, false, kNaN},
        {"infinite while looping", 2.0f, true, kInf},
        {"huge", 4e30f, false, 2e30f},
        {"looping on no length", 0.0f, true, 1.0f},
    };
    for (const BadTimeCase& c : cases) {
        SCOPED_TRACE(c.mpName);
        PC* controller = New(c.mLength, c.mbLooping ? uint32_t(PC::eLooping) : 0u);
        // Where the length allows it, the time is now nonzero, so the zero read below comes from
        // the bad time. The capture is cleared after this call because it can report too.
        controller->SetTime(0.5f);
        mCapture.Clear();
        controller->SetTime(c.mTime);
        EXPECT_EQ(controller->GetTime(), 0.0f);
        EXPECT_EQ(controller->mSampleTime, 0.0f);
        EXPECT_THAT(mCapture.Lines(), ElementsAre(velmora_test::ConsoleLine{0, "", "Bad time in PlaybackController"}));
    }
}

TEST_F(TimeTest, APlayingControllerWithoutLengthEndsWithALine)
{
    // 0.00005 is positive but below the least length, so it is treated like 0 and -1.
    for (float length : {0.0f, 0.00005f, -1.0f, kNaN}) {
        SCOPED_TRACE(length);
        mCapture.Clear();
        mLog.clear();
        PC* controller = New(length);
        Log(controller->mEndCallbacks, "end");
        Log(controller->mCompletionCallbacks, "done");
        controller->Play();
        Frame();
        EXPECT_TRUE(mLog.empty());
        Frame();
        // Comparisons with NaN are false, so a "less than the minimum" test does not catch it.
        if (std::isnan(length)) {
            // Not below the least length, yet no time lies inside it: it
            // stands still.
            EXPECT_TRUE(mLog.empty());
            EXPECT_EQ(controller->GetTime(), 0.0f);
            continue;
        }
        EXPECT_THAT(mLog, ElementsAre("end", "done"));
        EXPECT_TRUE(controller->mFlags & PC::eDone);
        EXPECT_THAT(mCapture.Lines(),
                    ElementsAre(velmora_test::ConsoleLine{0, "", "Playback Controller has zero length!"}));
    }
}

TEST_F(TimeTest, NonLoopingRunsStopExactlyAtTheirEnds)
{
    PC* forward = New(1.0f);
    PC* backward = New(1.0f);
    // Both runs have 0.125 seconds left: forward 1 - 0.875 at scale 1, backward 0.25 at scale -2.
    backward->mTimeScale = -2.0f;
    backward->SetTime(0.25f);
    forward->SetTime(0.875f);
    forward->Play();
    backward->Play();
    Frame();
    Frame();
    EXPECT_EQ(forward->GetTime(), 1.0f);
    EXPECT_EQ(backward->GetTime(), 0.0f);
    EXPECT_TRUE(forward->mFlags & PC::eEndReached);
    EXPECT_TRUE(backward->mFlags & PC::eEndReached);
    // Stopping at the end is no wrap, so no loop is counted.
    EXPECT_EQ(forward->mLoops, 0);
}

TEST_F(TimeTest, ChildrenThatFollowTheirParentSampleAtItsTime)
{
    PC* parent = New(4.0f);
    PC* child = New(1.0f);
    child->SetParent(Ptr<PC>(parent));
    parent->SetTime(2.0f);
    // Having a parent is not enough; the child follows only once SyncTimeToParent is called.
    EXPECT_EQ(child->mSampleTime, 0.0f);
    child->SyncTimeToParent();
    // 2.0 lies beyond the child's own length of 1: the parent's time is taken over without
    // clamping.
    EXPECT_EQ(child->mSampleTime, 2.0f);
    // The child keeps its own time but samples at the parent's.
    child->SetTime(0.5f);
    EXPECT_EQ(child->GetTime(), 0.5f);
    EXPECT_EQ(child->mSampleTime, 2.0f);
    parent->SetTime(3.0f);
    // Following lasts: the parent's SetTime reaches the child without another sync.
    EXPECT_EQ(child->mSampleTime, 3.0f);
    // Detached, it samples at its own time again.
    child->SetParent(nullptr);
    EXPECT_EQ(child->mSampleTime, 0.5f);
    child->SetTimePercent(0.5f);
    EXPECT_EQ(child->GetTime(), 0.5f);
}

} // namespace
} // namespace animation_test
