/*
 * Checks the script functions for time scale, frame times, the performance timer and the heap size
 * against the engine's own values. Fake clocks stand in for real time: Frame() moves the
 * millisecond clock and updates the frame timer, while SetTicks() sets the CPU time stamp and
 * performance counter together. The frame timer is shared by the whole engine, so the fixture puts
 * its scale back after each test.
 */
#include "core/memory/Heap.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"
#include "shell/tests/ShellTestSupport.h"
#include "support/FakeClock.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class FrameTimeFunctionsTest : public ScriptFunctionTest {
protected:
    void TearDown() override
    {
        GameEngine::GetFrameTimer().SetTimeScale(1.0f);
        ScriptFunctionTest::TearDown();
    }

    // One frame of the engine's clock, `milliseconds` after the last.
    void Frame(uint32_t milliseconds)
    {
        // The clock must move before Update(), which measures the frame from it.
        shell_test::FakeClock::sMilliseconds += milliseconds;
        GameEngine::GetFrameTimer().Update();
    }

    shell_test::FakeClock mClock;
};

TEST_F(FrameTimeFunctionsTest, TimeScaleAcceptsPositiveValuesUpToTen)
{
    FrameTimer& timer = GameEngine::GetFrameTimer();
    timer.Start();
    // The scale carries over from case to case. 25 is cut to 10; 0, -1 and not-a-number are
    // refused and leave the 2 set before them, and nil leaves the 0.5.
    const struct {
        const char* mpScale;
        float mExpected;
    } cases[] = {
        {"25", 10.0f}, {"2", 2.0f}, {"0", 2.0f}, {"-1", 2.0f}, {"0/0", 2.0f}, {"0.5", 0.5f}, {"nil", 0.5f},
    };
    for (const auto& c : cases) {
        Results(std::string("SetTimeScale(") + c.mpScale + ")");
        EXPECT_FLOAT_EQ(timer.GetTimeScale(), c.mExpected) << c.mpScale;
    }

    Results("SetTimeScale(25)");
    Frame(33);
    // A frame of 33 ms at scale 10 lasts 0.33 seconds.
    EXPECT_FLOAT_EQ(timer.GetFrameTime(), 10 * 0.033f);
    EXPECT_EQ(Results("math.abs(GetFrameTime() - 0.33) < 1e-6"), Strings{"true"});
}

TEST_F(FrameTimeFunctionsTest, ClockValuesComeFromTheEngineClock)
{
    FrameTimer& timer = GameEngine::GetFrameTimer();
    timer.Start();
    for (int i = 0; i < 3; ++i)
        Frame(100);
    EXPECT_EQ(Results("GetFrameNumber()"), Strings{std::to_string(timer.GetFrameNumber())});
    EXPECT_EQ(Results("GetFrameTime() == " + std::to_string(timer.GetFrameTime())), Strings{"true"});
    EXPECT_EQ(Results("GetAverageFrameTime()"), Strings{"0.1"});
    EXPECT_EQ(Results("GetTotalTime() > 0"), Strings{"true"});
}

// The time stamp at `ticks`, the performance counter with it: one tick a
// millisecond once the CPU clock is calibrated to them.
void SetTicks(uint64_t ticks)
{
    FakeClock::sTimeStamp = ticks;
    FakeClock::sPerformanceCounter = ticks;
}

TEST_F(FrameTimeFunctionsTest, PerfTimerMeasuresFromItsStamp)
{
    auto clock = std::make_unique<FakeClock>();
    // Calibrates against the fake counters, so the fake clock has to exist first.
    CpuClock::Initialize();
    SetTicks(1000);
    Results("PerfReset()");
    SetTicks(3500);
    // 3500 - 1000 is 2500 ticks, or 2.5 seconds. Asking twice shows that reading does not move the
    // stamp.
    EXPECT_EQ(Results("PerfElapsed(), PerfElapsed()"), (Strings{"2.5", "2.5"}));
    EXPECT_EQ(Results("PerfElapsedAndReset()"), Strings{"2.5"});
    SetTicks(4000);
    // The reset moved the stamp to 3500, so 4000 gives 0.5 here and 3000 gives -0.5 below.
    EXPECT_EQ(Results("PerfElapsed()"), Strings{"0.5"});
    // A stamp ahead of the clock gives a negative time, not a huge one.
    SetTicks(3000);
    EXPECT_EQ(Results("PerfElapsed()"), Strings{"-0.5"});
    clock.reset();
    // Calibrates again once the fake is gone, so later tests do not keep its tick rate.
    CpuClock::Initialize();
}

TEST_F(FrameTimeFunctionsTest, HeapSizeIsTheBudgetInMegabytes)
{
    const double megabytes = static_cast<double>(GetHeapBudget()) / (1024.0 * 1024.0);
    EXPECT_EQ(Results("GetHeapSizeMB() == " + std::to_string(megabytes)), Strings{"true"});
}

} // namespace
} // namespace scriptfunctions_test
