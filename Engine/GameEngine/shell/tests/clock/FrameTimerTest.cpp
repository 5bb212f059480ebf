/*
 * Checks how FrameTimer turns a clock reading into a frame's delta, and how CpuClock works out the
 * length of a time stamp tick. The tests set FakeClock's static counters by hand, run one update
 * or query and compare the result, so no real time passes. FrameTimer reads either the millisecond
 * counter or, through the process CpuClock, the time stamp counter. The counters are shared
 * statics, so a test must set them before the Start, Update or query that reads them.
 */
#include "shell/tests/ShellTestSupport.h"

#include <span>

using shell_test::FakeClock;
using shell_test::FakePlatform;

namespace {

class FrameTimerTest : public ::testing::Test {
protected:
    // Moves the fake millisecond counter on and updates the clock.
    float Frame(uint32_t milliseconds)
    {
        FakeClock::sMilliseconds += milliseconds;
        mTimer.Update();
        return mTimer.GetFrameTime();
    }

    // Declared before mTimer, so it is built first and destroyed last, and the timer never lives
    // without the fake clock.
    FakeClock mClock;
    FrameTimer mTimer;
};

TEST_F(FrameTimerTest, DeltaIsClampedThenScaled)
{
    struct Case {
        uint32_t milliseconds;
        float scale;
        float delta;
    };
    // The raw time is cut to 0.2 s, then multiplied: 500 ms at scale 2 gives 0.2 * 2 = 0.4. Above
    // 5000 ms the frame counts as a stall and gives 0; exactly 5000 still gives 0.2.
    const Case cases[] = {
        {100, 1.0f, 0.1f},  {200, 1.0f, 0.2f},  {500, 1.0f, 0.2f}, {5000, 1.0f, 0.2f},
        {5001, 1.0f, 0.0f}, {6000, 1.0f, 0.0f}, {150, 2.0f, 0.3f}, {500, 2.0f, 0.4f},
    };
    for (const Case& c : cases) {
        FrameTimer timer;
        FakeClock::sMilliseconds = 1000;
        timer.Start();
        timer.SetTimeScale(c.scale);
        FakeClock::sMilliseconds += c.milliseconds;
        timer.Update();
        EXPECT_FLOAT_EQ(timer.GetFrameTime(), c.delta) << c.milliseconds << " ms at scale " << c.scale;
        EXPECT_FLOAT_EQ(timer.GetRawFrameTime(), c.milliseconds / 1000.0f);
        EXPECT_EQ(timer.GetFrameNumber(), 1);
    }
}

TEST_F(FrameTimerTest, TimeScaleTakesValuesAboveZeroCappedAtTen)
{
    // Zero and negative values are ignored, so the new timer keeps its scale of 1.
    const struct {
        float value;
        float scale;
    } cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {0.5f, 0.5f}, {25.0f, 10.0f}, {10.0f, 10.0f}};
    for (const auto& c : cases) {
        FrameTimer timer;
        timer.SetTimeScale(c.value);
        EXPECT_FLOAT_EQ(timer.GetTimeScale(), c.scale) << c.value;
    }
}

TEST_F(FrameTimerTest, AWrappingMillisecondCounterMeasuresTheSmallStep)
{
    // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20, which is 32 ms.
    FakeClock::sMilliseconds = 0xFFFFFFF0u;
    mTimer.Start();
    FakeClock::sMilliseconds = 0x00000010u;
    mTimer.Update();
    EXPECT_FLOAT_EQ(mTimer.GetFrameTime(), 0.032f);
}

TEST_F(FrameTimerTest, APausedPlatformStopsTimeButTheFrameIsStillMeasured)
{
    FakePlatform platform;
    mTimer.Start();
    Frame(100);
    const float total = mTimer.GetTotalTime();
    platform.mbPaused = true;
    EXPECT_EQ(Frame(150), 0.0f);
    EXPECT_FLOAT_EQ(mTimer.GetRawFrameTime(), 0.15f);
    EXPECT_EQ(mTimer.GetTotalTime(), total);
    platform.mbPaused = false;
    // The paused 150 ms are not made up for: the stamp moved on during the pause, so this frame
    // measures only its own step.
    EXPECT_FLOAT_EQ(Frame(150), 0.15f);
    EXPECT_FLOAT_EQ(mTimer.GetTotalTime(), total + 0.15f);
}

TEST_F(FrameTimerTest, HistoryRestartsAfterEachTimeScaleAndAveragesPositiveEntries)
{
    mTimer.Start();
    // The first positive frame only clears the history.
    Frame(100);
    EXPECT_EQ(mTimer.GetAverageFrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(mTimer.GetTotalTime(), 0.1f);
    Frame(100);
    Frame(50);
    EXPECT_FLOAT_EQ(mTimer.GetAverageFrameTime(), 0.075f);
    // A stalled frame adds nothing.
    Frame(6000);
    EXPECT_FLOAT_EQ(mTimer.GetAverageFrameTime(), 0.075f);
    EXPECT_FLOAT_EQ(mTimer.GetTotalTime(), 0.25f);

    // A new scale makes the next positive frame clear the history. That frame still adds to the
    // total time, while the old average stays until a later frame replaces it.
    mTimer.SetTimeScale(2.0f);
    EXPECT_FLOAT_EQ(Frame(100), 0.2f);
    EXPECT_FLOAT_EQ(mTimer.GetAverageFrameTime(), 0.075f); // cleared, not averaged
    for (float entry : std::span(mTimer.GetHistory(), FrameTimer::kHistorySize))
        EXPECT_EQ(entry, 0.0f);
    Frame(100);
    Frame(50);
    EXPECT_FLOAT_EQ(mTimer.GetAverageFrameTime(), 0.15f); // (0.2 + 0.1) / 2: the zero entries are skipped
    // 0.25 from before, then 0.2 + 0.2 + 0.1 at the doubled scale.
    EXPECT_FLOAT_EQ(mTimer.GetTotalTime(), 0.75f);
}

TEST_F(FrameTimerTest, TheHistoryKeepsTheLastSixtyFourFrames)
{
    mTimer.Start();
    Frame(100);
    for (int i = 0; i < FrameTimer::kHistorySize; ++i)
        Frame(20);
    EXPECT_NEAR(mTimer.GetAverageFrameTime(), 0.02f, 1e-6f);
    // As many frames as the history holds push out the 20 ms entries; one left over would pull the
    // average below 0.04.
    for (int i = 0; i < FrameTimer::kHistorySize; ++i)
        Frame(40);
    EXPECT_NEAR(mTimer.GetAverageFrameTime(), 0.04f, 1e-6f);
}

TEST_F(FrameTimerTest, TheTimeStampSourceGoesThroughTheCpuClock)
{
    FakeClock::sFrequency = 1000;
    CpuClock::Initialize();
    mTimer.SetUseMillisecondTimer(false);
    // 20000 ticks in 10 s: 0.0005 s per tick. The first frame measures from
    // a stamp of 0 and stalls.
    FakeClock::sTimeStamp = 20000;
    FakeClock::sPerformanceCounter = 10000;
    mTimer.Update();
    EXPECT_FLOAT_EQ(mTimer.GetRawFrameTime(), 10.0f);
    EXPECT_EQ(mTimer.GetFrameTime(), 0.0f);
    // Only the stamp moves. The rate from the first query is kept, so 200 ticks are 0.1 s;
    // calibrating again here would give 10 s / 20200 ticks and about 0.099 s.
    FakeClock::sTimeStamp += 200;
    mTimer.Update();
    EXPECT_FLOAT_EQ(mTimer.GetFrameTime(), 0.1f);
}

TEST_F(FrameTimerTest, ResetStatsZeroesTheCollectorStatistics)
{
    FrameTimer timer;
    // The getter hands out a const reference; the cast lets the test fill in values for ResetStats
    // to clear.
    FrameTimer::CollectorStats& stats = const_cast<FrameTimer::CollectorStats&>(timer.GetCollectorStats());
    stats.mCalls = 3;
    stats.mTotalTime = 1.5f;
    timer.ResetStats();
    EXPECT_EQ(timer.GetCollectorStats().mCalls, 0);
    EXPECT_EQ(timer.GetCollectorStats().mTotalTime, 0.0f);
}

TEST(CpuClockTest, CalibratesOnTheFirstQueryAndEverySixtyFourthAfterIt)
{
    FakeClock clock;
    FakeClock::sFrequency = 1000;
    CpuClock cpu; // start stamps 0 and 0 s
    FakeClock::sTimeStamp = 4000;
    FakeClock::sPerformanceCounter = 2000; // 2 s
    EXPECT_DOUBLE_EQ(cpu.GetSecondsPerTick(), 0.0005);
    // The rate changes; queries 2 to 64 keep the old value.
    FakeClock::sTimeStamp = 8000;
    FakeClock::sPerformanceCounter = 2000;
    // Starts at 2 because the check above was the first query. Calibrating early would give 2 s /
    // 8000 ticks = 0.00025.
    for (int i = 2; i <= 64; ++i)
        ASSERT_DOUBLE_EQ(cpu.GetSecondsPerTick(), 0.0005) << i;
    // The 65th averages over the whole time since construction.
    EXPECT_DOUBLE_EQ(cpu.GetSecondsPerTick(), 0.00025);
}

TEST(CpuClockTest, ATimeStampCounterThatDidNotMoveKeepsThePreviousRate)
{
    FakeClock clock;
    FakeClock::sTimeStamp = 500;
    CpuClock cpu;
    FakeClock::sPerformanceCounter = 1000;
    // No ticks have passed since construction, so there is nothing to divide by and the rate stays
    // at its initial 0.
    cpu.Calibrate();
    EXPECT_EQ(cpu.mSecondsPerTick, 0.0);
    FakeClock::sTimeStamp = 1500;
    cpu.Calibrate();
    // 1500 - 500 = 1000 ticks in one second.
    EXPECT_DOUBLE_EQ(cpu.mSecondsPerTick, 0.001);
    FakeClock::sTimeStamp = 400; // went backwards
    cpu.Calibrate();
    EXPECT_DOUBLE_EQ(cpu.mSecondsPerTick, 0.001);
}

TEST(CpuClockTest, InitializeRebuildsTheProcessClockFromNow)
{
    FakeClock clock;
    FakeClock::sTimeStamp = 7000;
    FakeClock::sPerformanceCounter = 3000;
    CpuClock::Initialize();
    EXPECT_EQ(CpuClock::GetInstance().mStartTicks, 7000u);
    // A count of 0 makes the next query calibrate at once.
    EXPECT_EQ(CpuClock::GetInstance().mQueryCount, 0u);
}

} // namespace
