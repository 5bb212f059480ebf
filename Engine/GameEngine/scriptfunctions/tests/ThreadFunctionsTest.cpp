/*
 * Checks how script threads start, sleep, wake, yield and die when driven from Lua. Start runs a
 * chunk as a thread of its own up to its first yield, Update steps the threads still waiting, and
 * Global or Results reads back what they left behind. Chunks hand values to later chunks through
 * Lua globals, which is why names such as t and step are not local. Console lines pile up in
 * mCapture, so a test that provokes an error clears it before it expects the next one.
 */
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class ThreadFunctionsTest : public ScriptFunctionTest {
protected:
    // Evaluates the name as an expression and gives text, so unset globals compare as "nil" and
    // booleans as "true" or "false".
    std::string Global(const char* name) { return Eval(name); }
};

TEST_F(ThreadFunctionsTest, ThreadStartRunsTheFunctionAtOnce)
{
    // quick never yields, so it has already ended when ThreadStart returns: ran is set, yet
    // ThreadIsRunning answers false.
    ASSERT_TRUE(Start("function quick(a, b) ran = a .. b end\n"
                      "t = ThreadStart(quick, 'x', 'y')\n"
                      "running = ThreadIsRunning(t)\n"
                      "kind = TypeName(t)"));
    EXPECT_EQ(Global("ran"), "xy");
    EXPECT_EQ(Global("running"), "false");
    EXPECT_EQ(Global("kind"), "Dead Thread");

    // A bad argument is reported but does not stop the caller: the chunk reaches its end and
    // counts zero results, where an aborted chunk would read "(did not finish)".
    EXPECT_EQ(Results("select('#', ThreadStart(5))"), Strings{"0"});
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "Parameter is not a function!"}}));
}

// The arguments are handed on where they stand: thousands of them start a
// thread as a few do, and a start the stack has no room left for is refused.
TEST_F(ThreadFunctionsTest, ThreadStartTakesThousandsOfArguments)
{
    // many(n) returns 1 to n, so the last argument equals the count. Reading 5000 for both shows
    // that none were dropped or shifted.
    ASSERT_TRUE(Start("function many(n) local t = {} for i = 1, n do t[i] = i end return unpack(t) end\n"
                      "function took(...) count = select('#', ...) last = select(count, ...) end\n"
                      "ThreadStart(took, many(5000))"));
    EXPECT_EQ(Global("count"), "5000");
    EXPECT_EQ(Global("last"), "5000");
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // count is reset first, or the 5000 left by the start above could pass for a new run. It stays
    // nil because took is never entered.
    ASSERT_TRUE(Start("count = nil started = ThreadStart(took, many(7997))"));
    EXPECT_EQ(Global("count"), "nil");
    EXPECT_EQ(Global("started"), "nil");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "A thread cannot start with so many arguments."}}));
}

TEST_F(ThreadFunctionsTest, SleepResumesAfterItsTimeInFrames)
{
    // 30 steps of 1/30 s make up the one second, so waking a frame early or late fails the count.
    // The limit of 100 only ends the loop if the thread never wakes.
    ASSERT_TRUE(Start("woke = false; Sleep(1); woke = true"));
    int frames = 0;
    while (Global("woke") == "false" && frames < 100) {
        Update(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    // Outside a thread there is nothing to put to sleep.
    EXPECT_EQ(Run("Sleep(1)"), "");
}

TEST_F(ThreadFunctionsTest, SleepAndWakeByThreadObject)
{
    // The thread runs to its first Yield inside ThreadStart, so step is 1 before any Update.
    ASSERT_TRUE(Start("t = ThreadStart(function() step = 1; Yield(); step = 2; Yield(); step = 3 end)"));
    EXPECT_EQ(Global("step"), "1");
    ASSERT_TRUE(Start("ThreadSleep(t); sleeping = ThreadIsSleeping(t); running = ThreadIsRunning(t)"));
    EXPECT_EQ(Global("sleeping"), "true");
    EXPECT_EQ(Global("running"), "true"); // a sleeping thread counts as running
    // Without the sleep these two updates would have taken step from 1 to 3.
    Update();
    Update();
    EXPECT_EQ(Global("step"), "1");
    ASSERT_TRUE(Start("ThreadWake(t)"));
    EXPECT_EQ(Global("step"), "2");      // woken and resumed at once
    ASSERT_TRUE(Start("ThreadWake(t)")); // not sleeping: left alone
    EXPECT_EQ(Global("step"), "2");
    // The thread now waits at a plain Yield, so an ordinary update carries it to its end.
    Update();
    EXPECT_EQ(Global("step"), "3");
    EXPECT_EQ(Results("ThreadIsRunning(t)"), Strings{"false"});
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ThreadFunctionsTest, AThreadNotAllowedToSleepIsToldAndStillSleeps)
{
    // The ban is set while the thread waits at its first Yield, so Sleep is the first call it
    // affects.
    ASSERT_TRUE(Start("t = ThreadStart(function() Yield(); done = 'slept'; Sleep(0.1); done = 'woke' end)\n"
                      "ThreadAllowSleep(t, false)"));
    Update();
    EXPECT_EQ(Global("done"), "slept");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "This thread is not allowed to sleep!"}}));
    mCapture.Clear();
    // 0.05 s of the 0.1 s sleep has passed here. The next two steps bring the total to 0.15 s,
    // past the limit whatever float rounding does to the sum.
    Update(0.05f);
    EXPECT_EQ(Global("done"), "slept");
    Update(0.05f);
    Update(0.05f);
    EXPECT_EQ(Global("done"), "woke");

    // Yield reports the same and still yields; allowed again, nothing is said.
    ASSERT_TRUE(Start("u = ThreadStart(function() Yield(); Yield(); after = true end)\n"
                      "ThreadAllowSleep(u, false)"));
    // This resumes u into its second Yield, the one under the ban. It must stop there, because
    // after is set only once the next update resumes it.
    Update();
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "This thread is not allowed to sleep!"}}));
    mCapture.Clear();
    ASSERT_TRUE(Start("ThreadAllowSleep(u, true)"));
    Update();
    EXPECT_EQ(Global("after"), "true");
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ThreadFunctionsTest, KillAndTheRunningTests)
{
    // a is dead as soon as it is started, while t yields for ever and ends only by being killed.
    ASSERT_TRUE(Start("a = ThreadStart(function() end)\n"
                      "t = ThreadStart(function() while true do Yield() end end)"));
    EXPECT_EQ(Results("ThreadIsRunning(t)"), Strings{"true"});
    // A nil in first place gives false even with a running thread behind it, whereas a dead thread
    // in first place still lets the running one count.
    EXPECT_EQ(Results("ThreadIsRunning(nil, t)"), Strings{"false"});
    EXPECT_EQ(Results("ThreadIsRunning(a, t)"), Strings{"true"});
    EXPECT_EQ(Results("ThreadIsRunning(a)"), Strings{"false"});

    EXPECT_EQ(Results("ThreadKill(t)"), Strings{});
    EXPECT_EQ(Results("ThreadIsRunning(t)"), Strings{"false"});
    EXPECT_EQ(Results("TypeName(t)"), Strings{"Dead Thread"});
    EXPECT_EQ(Results("ThreadKill(nil)"), Strings{});
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // A symbol is an object of the wrong kind and 5 is no object at all, so the two get different
    // messages. The nil above is accepted without a line.
    EXPECT_EQ(Results("ThreadKill(StringToSymbol('x'))"), Strings{});
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "Parameter is not a thread!"}}));
    mCapture.Clear();
    EXPECT_EQ(Results("ThreadKill(5)"), Strings{});
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no table)"}}));
}

TEST_F(ThreadFunctionsTest, KillingTheRunningThreadAtOnceWaitsForTheNextUpdate)
{
    // Reaping at once would delete the coroutine that is making the call.
    ASSERT_TRUE(Start("ThreadKill(GetCurrentThread(), true); after = 'ran on'; Yield(); after = 'resumed'"));
    EXPECT_EQ(Global("after"), "ran on");
    // The killed thread is still in the list here, so the count must fall once the update reaps
    // it.
    const int threads = ScriptObject::GetThreadsList().GetCount();
    Update();
    // Still "ran on": the killed thread is not resumed past its Yield.
    EXPECT_EQ(Global("after"), "ran on");
    EXPECT_LT(ScriptObject::GetThreadsList().GetCount(), threads);

    // Another dead thread that nobody holds goes at once.
    ASSERT_TRUE(Start("v = ThreadStart(function() Yield() end)"));
    const int before = ScriptObject::GetThreadsList().GetCount();
    // No Update follows, so the drop in the count comes from the call itself.
    ASSERT_TRUE(Start("ThreadKill(v, true)"));
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), before - 1);
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ThreadFunctionsTest, CurrentThreadAndCountsKeepTheirArguments)
{
    ASSERT_TRUE(Start("me = GetCurrentThread(); kind = TypeName(me)"));
    EXPECT_EQ(Global("kind"), "Executing Thread");
    EXPECT_EQ(Run("outside = GetCurrentThread()"), "");
    EXPECT_EQ(Global("outside"), "nil");
    // Two arguments give three results: the arguments stay where they are and the answer is added
    // after them.
    EXPECT_EQ(Results("select('#', GetCurrentThread(1, 2))"), Strings{"3"});
    EXPECT_EQ(Results("select('#', GetNumExecutingThreads(1, 2))"), Strings{"3"});
    // The calling thread is not stopped by its own call, since Results gets its values only if the
    // chunk runs to the end.
    EXPECT_EQ(Results("ThreadSleepAll('a', 'b')"), (Strings{"a", "b"}));
    EXPECT_EQ(Results("ThreadWakeAll(7)"), Strings{"7"});
    // Counted before Results starts its own thread, hence the one added below.
    const int threads = ScriptObject::GetThreadsList().GetCount();
    // The thread asking counts itself.
    EXPECT_EQ(Results("GetNumExecutingThreads()"), Strings{std::to_string(threads + 1)});
}

} // namespace
} // namespace scriptfunctions_test
