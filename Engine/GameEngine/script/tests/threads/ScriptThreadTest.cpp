/*
 * Exercises script threads through their whole life: start, yield, sleep, wake, death and reaping.
 * Lua functions call the static bindings of the fixture, which put a thread to sleep through
 * ScriptManager and then yield; the test ends the wait with a frame step, a fake controller or
 * dialog, a sleep handler or an explicit wake. A woken thread resumes inside the call that wakes
 * it, whereas a yielded one waits for the next Update. Dead threads stay on the threads list until
 * they are reaped, and a reference still held by the test keeps them there and causes a report, so
 * several tests drop their pointer before updating.
 */
#include <string>
#include <vector>

#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

// Test bindings: thin entries into the thread operations, the way the
// script functions use them.
class ScriptThreadTest : public ScriptObjectTest {
protected:
    // The base set-up has to come first because registering the bindings needs a live state. They
    // become plain globals, so they are gone once that state is shut down.
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        spTest = this;
        const struct {
            const char* mpName;
            lua_CFunction mpFunction;
        } bindings[] = {
            {"Sleep", &SleepBinding},
            {"SleepPlain", &SleepPlain},
            {"ThreadSleep", &ThreadSleep},
            {"ThreadWake", &ThreadWake},
            {"ThreadKill", &ThreadKill},
            {"ThreadStart", &ThreadStart},
            {"Yield", &ScriptManager::YieldThread},
            {"WaitController", &WaitController},
            {"WaitDialog", &WaitDialog},
            {"WaitHandler", &WaitHandler},
            {"TypeName", &TypeName},
            {"GetCurrentThread", &GetCurrentThread},
            {"NotOfRequestedType", &NotOfRequestedType},
        };
        for (const auto& b : bindings)
            lua_register(L(), b.mpName, b.mpFunction);
    }

    void TearDown() override
    {
        // The handlers write into mHandlerLog, a member of this fixture, so none may outlive it.
        // The count is taken after the base tear-down because ending the remaining threads can
        // itself orphan a handler.
        ScriptObjectTest::TearDown();
        // An orphan left over would write into a log that is gone.
        EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 0);
        spTest = nullptr;
    }

    // One script update's thread steps, with a frame step of `delta` seconds.
    void Update(float delta = 0.2f)
    {
        ScriptManager::PollOrphanedSleepHandlers();
        ScriptManager::UpdateThreads(delta);
        ScriptManager::ReapDeadThreads();
    }

    // Starts the global function with the arguments as a thread; what its
    // first run returned is dropped.
    Ptr<ScriptObject> Start(const char* function, const std::vector<std::string>& args = {})
    {
        lua_settop(L(), 0);
        lua_getfield(L(), LUA_GLOBALSINDEX, function);
        for (const std::string& arg : args)
            lua_pushstring(L(), arg.c_str());
        // The function sits at index 1 and everything above it is an argument. The arguments
        // arrive as strings, which is why the Lua functions that need numbers call tonumber.
        Ptr<ScriptObject> thread = ScriptManager::StartThread(L(), 1);
        lua_settop(L(), 0);
        return thread;
    }

    static Ptr<ScriptObject> ThreadArgument(lua_State* L, int index)
    {
        return ScriptManager::GetScriptObjectParam(L, index, false);
    }

    // Sleeping just marks the thread; it is the yield that stops it. The result of the yield has
    // to be returned directly, as Lua 5.1 asks of a C function that yields.
    static int SleepPlain(lua_State* L)
    {
        lua_settop(L, 0);
        ScriptManager::SleepCurrentThread(ScriptManagerInternals::Runtime().mpCurrentThread);
        return ScriptManager::YieldThread(L);
    }
    // Marks the given thread as asleep without yielding, so the caller runs on, even when it names
    // itself.
    static int ThreadSleep(lua_State* L)
    {
        ScriptManager::SleepCurrentThread(ThreadArgument(L, 1));
        return 0;
    }
    static int ThreadWake(lua_State* L)
    {
        ScriptManager::WakeThread(ThreadArgument(L, 1), 0);
        return 0;
    }
    // With a true second argument the reaping happens in the middle of whatever is running,
    // including the walk over the threads.
    static int ThreadKill(lua_State* L)
    {
        const bool reapNow = lua_toboolean(L, 2) != 0;
        // The pointer lives no longer than this if statement. Were it still held during the
        // reaping below, it would count as a reference to the dead thread and keep it on the list.
        if (Ptr<ScriptObject> thread = ThreadArgument(L, 1))
            thread->SetRunState(ScriptObject::eDead);
        if (reapNow)
            ScriptManager::ReapDeadThreads();
        return 0;
    }
    // Returns the thread object to the script, or nothing if no thread was started. The results of
    // the first run are dropped before the object is pushed.
    static int ThreadStart(lua_State* L)
    {
        Ptr<ScriptObject> thread = ScriptManager::StartThread(L, 1);
        lua_settop(L, 0);
        if (!thread)
            return 0;
        thread->PushToLua(L, false);
        return 1;
    }
    // Takes an index into mController, 0 or 1; a negative one stands for a null controller. The
    // index is read before the stack is cleared, since clearing removes it.
    static int WaitController(lua_State* L)
    {
        const int index = static_cast<int>(lua_tonumber(L, 1));
        lua_settop(L, 0);
        ScriptManager::SleepOnController(ScriptManagerInternals::Runtime().mpCurrentThread,
                                         index < 0 ? nullptr : spTest->mController[index].AsController());
        return ScriptManager::YieldThread(L);
    }
    // Takes a classic dialog id and a dlg id, with -1 for the one that is not meant.
    static int WaitDialog(lua_State* L)
    {
        const int classic = static_cast<int>(lua_tonumber(L, 1));
        const int dlg = static_cast<int>(lua_tonumber(L, 2));
        lua_settop(L, 0);
        ScriptManager::SleepOnDialog(ScriptManagerInternals::Runtime().mpCurrentThread, classic, dlg);
        return ScriptManager::YieldThread(L);
    }
    // The manager deletes the handler once it is finished, so mpHandler must not be used after
    // "deleted" appears in the log. It refers to the latest handler created.
    static int WaitHandler(lua_State* L)
    {
        lua_settop(L, 0);
        auto* handler = new TestSleepHandler(&spTest->mHandlerLog);
        spTest->mpHandler = handler;
        ScriptManager::SleepOnHandler(ScriptManagerInternals::Runtime().mpCurrentThread, handler);
        return ScriptManager::YieldThread(L);
    }
    // The type name of the argument, or of the current thread without one.
    static int TypeName(lua_State* L)
    {
        const Ptr<ScriptObject> object =
            lua_gettop(L) > 0 ? ThreadArgument(L, 1) : ScriptManagerInternals::Runtime().mpCurrentThread;
        lua_pushstring(L, object ? object->GetTypeName().c_str() : "(none)");
        return 1;
    }
    // Returns nothing when called outside a thread.
    static int GetCurrentThread(lua_State* L)
    {
        if (!ScriptManagerInternals::Runtime().mpCurrentThread)
            return 0;
        ScriptManagerInternals::Runtime().mpCurrentThread->PushToLua(L, false);
        return 1;
    }
    static int NotOfRequestedType(lua_State*)
    {
        ScriptObject::ReportWrongType();
        return 0;
    }

    // Lua calls the bindings as plain C functions without an object, so they find the running test
    // through this pointer. It is set for the duration of one test.
    static inline ScriptThreadTest* spTest = nullptr;
    FakeController mController[2];
    std::vector<std::string> mHandlerLog;
    // Not owned; see WaitHandler for how long it stays valid.
    TestSleepHandler* mpHandler = nullptr;
};

TEST_F(ScriptThreadTest, AThreadRunsAtOnceAndLeavesItsResults)
{
    EXPECT_EQ(Run("function f(a, b) seen = a .. b return 1, 2 end"), "");
    lua_pushstring(L(), "below");
    lua_getfield(L(), LUA_GLOBALSINDEX, "f");
    lua_pushstring(L(), "x");
    lua_pushstring(L(), "y");
    // The function is at index 2 and its two arguments are at 3 and 4. All three are replaced by
    // the two results, so the stack ends with 3 values and the one below is untouched.
    const Ptr<ScriptObject> thread = ScriptManager::StartThread(L(), 2);
    ASSERT_TRUE(thread);
    ASSERT_EQ(lua_gettop(L()), 3);
    EXPECT_STREQ(lua_tostring(L(), 1), "below");
    EXPECT_EQ(lua_tonumber(L(), 2), 1);
    EXPECT_EQ(lua_tonumber(L(), 3), 2);
    lua_settop(L(), 0);
    EXPECT_EQ(Eval("seen"), "xy");
    EXPECT_EQ(thread->GetKind(), ScriptObject::eKindThread);
    // Death does not take a thread off the list; reaping does, and none has run yet.
    EXPECT_TRUE(thread->HasFlag(ScriptObject::eOnThreadsList));
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eDead);
    EXPECT_EQ(thread->GetTypeName(), "Dead Thread");
    // The recorded index is that of the function, and the count leaves the function itself out.
    EXPECT_EQ(thread->mThreadStartIndex, 2);
    EXPECT_EQ(thread->mThreadArgCount, 2);
    EXPECT_FALSE(ScriptManagerInternals::Runtime().mpCurrentThread);
    EXPECT_EQ(ScriptManagerInternals::Runtime().mpCurrentThreadState, nullptr);
}

TEST_F(ScriptThreadTest, ANonFunctionStartsNothing)
{
    // A number, a C function and a table: print can be called, yet it does not count as a function
    // to start here.
    for (const char* value : {"5", "print", "{}"}) {
        lua_settop(L(), 0);
        lua_pushstring(L(), "below");
        EXPECT_EQ(Run(std::string("v = ") + value), "");
        lua_pushstring(L(), "below");
        lua_getfield(L(), LUA_GLOBALSINDEX, "v");
        lua_pushnumber(L(), 1);
        EXPECT_FALSE(ScriptManager::StartThread(L(), 2)) << value;
        // The refused value and its argument are removed all the same, so a caller has the same
        // clean-up on failure as on success.
        EXPECT_EQ(lua_gettop(L()), 1) << value;
    }
    lua_settop(L(), 0);
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
}

TEST_F(ScriptThreadTest, AnErrorEndsTheThreadSilently)
{
    // Calling the nil local raises the error in the second run, after the thread has already
    // yielded once.
    EXPECT_EQ(Run("function f() Yield() local x x() end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eReady);
    // The threads are advanced without reaping, because this test still holds the dead thread and
    // the reaper would report that, spoiling the check for silence.
    ScriptManager::UpdateThreads(0.2f);
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eDead);
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ScriptThreadTest, TimedSleepResumesWhenItsTimeIsUsedUp)
{
    EXPECT_EQ(Run("function f(s) woke = 0 Sleep(tonumber(s)) woke = 1 end"), "");
    const struct {
        const char* mpSeconds;
        int mUpdates; // the update in which the thread resumes
    } cases[] = {
        {"0.5", 3}, // 0.5 - 0.2 - 0.2 - 0.2 <= 0
        {"0.4", 2}, // exactly 0
        {"0", 1},
        {"-1", 1},
    };
    for (const auto& c : cases) {
        const Ptr<ScriptObject> thread = Start("f", {c.mpSeconds});
        EXPECT_EQ(thread->GetTypeName(), "Sleeping Thread");
        EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitTimed);
        // The check comes before the step, so for 0.5 the thread is seen asleep after 0, 1 and 2
        // updates and awake after the third.
        for (int update = 1; update <= c.mUpdates; ++update) {
            EXPECT_EQ(Eval("woke"), "0") << c.mpSeconds << " update " << update;
            Update();
        }
        EXPECT_EQ(Eval("woke"), "1") << c.mpSeconds;
        // The remainder stops at 0: the 0.5 case would otherwise end near -0.1.
        EXPECT_EQ(thread->GetSecondsLeft(), 0.0f);
        EXPECT_EQ(thread->GetRunState(), ScriptObject::eDead);
    }
}

TEST_F(ScriptThreadTest, OnlyASleepingThreadWakes)
{
    EXPECT_EQ(Run("function sleeper() n = 1 SleepPlain() n = 2 SleepPlain() n = 3 end\n"
                  "function yielder() m = 1 Yield() m = 2 end"),
              "");
    const Ptr<ScriptObject> sleeper = Start("sleeper");
    const Ptr<ScriptObject> yielder = Start("yielder");
    EXPECT_EQ(sleeper->GetWaitKind(), ScriptObject::eWaitPlain);
    // The count is 1 while the thread sleeps, and a second sleep after a wake brings it back to 1
    // instead of adding up.
    EXPECT_EQ(sleeper->GetSleepCount(), 1);

    // A ready thread is left alone: the wake is not kept for a later sleep.
    ScriptManager::WakeThread(yielder, 0);
    EXPECT_EQ(Eval("m"), "1");
    Update();
    EXPECT_EQ(Eval("m"), "2");

    // This step also shows the difference between the two threads: the yielder resumed by itself,
    // the sleeper did not.
    Update();
    EXPECT_EQ(Eval("n"), "1"); // a plain sleep is not polled
    ScriptManager::WakeThread(sleeper, 0);
    EXPECT_EQ(Eval("n"), "2"); // resumed inside the wake
    EXPECT_EQ(sleeper->GetSleepCount(), 1);
    // Each sleep needs its own wake.
    Update();
    EXPECT_EQ(Eval("n"), "2");
    ScriptManager::WakeThread(sleeper, 0);
    EXPECT_EQ(Eval("n"), "3");
    EXPECT_EQ(sleeper->GetRunState(), ScriptObject::eDead);
    // Waking a dead thread changes nothing, neither its state nor its count.
    ScriptManager::WakeThread(sleeper, 0);
    EXPECT_EQ(sleeper->GetRunState(), ScriptObject::eDead);
    EXPECT_EQ(sleeper->GetSleepCount(), 0);
}

TEST_F(ScriptThreadTest, WakeConsumesItsValuesWhateverHappens)
{
    // Values passed to a wake become the return values of the call the thread was sleeping in,
    // here collected into a table.
    EXPECT_EQ(Run("function f() got = {SleepPlain()} end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    lua_pushstring(L(), "below");
    lua_pushstring(L(), "a");
    lua_pushstring(L(), "b");
    // The count says how many values on top of the stack belong to the wake; "below" is not among
    // them.
    ScriptManager::WakeThread(thread, 2);
    EXPECT_EQ(Eval("table.concat(got, ',')"), "a,b");
    lua_pushstring(L(), "below");
    lua_pushstring(L(), "c");
    // There is no one to receive "c", but it is popped nevertheless, so callers need not ask first
    // whether the thread is alive.
    ScriptManager::WakeThread(thread, 1); // dead by now
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_STREQ(lua_tostring(L(), 1), "below");
    lua_settop(L(), 0);
}

TEST_F(ScriptThreadTest, ThreadsSleepingOnOtherThreads)
{
    EXPECT_EQ(Run("function worker() w = 1 Yield() w = 2 Yield() w = 3 end\n"
                  "function boss(t) ThreadSleep(t) end"),
              "");
    const Ptr<ScriptObject> worker = Start("worker");
    worker->PushToLua(L(), false);
    // Setting the field pops the object, and the global gives later chunks access to the worker.
    lua_setfield(L(), LUA_GLOBALSINDEX, "workerThread");
    EXPECT_EQ(Run("ThreadStart(boss, workerThread)"), "");
    EXPECT_EQ(worker->GetTypeName(), "Sleeping Thread");
    Update();
    // The worker had yielded and was ready, yet the sleep imposed from outside keeps the walk from
    // resuming it.
    EXPECT_EQ(Eval("w"), "1");
    // Sleeping twice in a row counts once.
    EXPECT_EQ(Run("ThreadStart(boss, workerThread)"), "");
    EXPECT_EQ(worker->GetSleepCount(), 1);
    // One wake undoes both sleeps. It resumes the worker at once, which sets w to 2 and stops at
    // its second yield, hence ready and not asleep.
    EXPECT_EQ(Run("ThreadWake(workerThread)"), "");
    EXPECT_EQ(Eval("w"), "2");
    EXPECT_EQ(worker->GetRunState(), ScriptObject::eReady);
}

TEST_F(ScriptThreadTest, AControllerEndWakesItsThreadAtOnce)
{
    EXPECT_EQ(Run("function f() state = 'waiting' WaitController(0) state = 'woken' end"), "");
    FakeController& controller = mController[0];
    const Ptr<ScriptObject> thread = Start("f");
    EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitController);
    // The waiting thread holds one reference to the controller and has one end callback on it.
    // Both must go together when the wait is over.
    EXPECT_EQ(controller.mRefCount, 1);
    EXPECT_EQ(controller.mEndCallbacks.GetCount(), 1);
    Update();
    EXPECT_EQ(Eval("state"), "waiting");

    // The callback runs the thread to its end inside this call, so no update is needed before the
    // checks.
    controller.End();
    EXPECT_EQ(Eval("state"), "woken");
    EXPECT_EQ(controller.mRefCount, 0);
    EXPECT_EQ(controller.mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eDead);
    EXPECT_EQ(thread->GetController(), nullptr);
}

TEST_F(ScriptThreadTest, AKilledThreadLeavesNoCallbackBehind)
{
    EXPECT_EQ(Run("function f() WaitController(0) woken = true end"), "");
    FakeController& controller = mController[0];
    Ptr<ScriptObject> thread = Start("f");
    // Setting the state to dead releases the wait immediately, before any reaping.
    thread->SetRunState(ScriptObject::eDead);
    EXPECT_EQ(controller.mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(controller.mRefCount, 0);
    // The reaper can take the thread off the list once this reference is gone.
    thread.reset();
    Update();
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    // Ending the controller now must find nobody to wake; a callback left behind would point at a
    // thread that is gone.
    controller.End();
    EXPECT_EQ(Eval("woken"), "nil");
}

TEST_F(ScriptThreadTest, ANewWaitReplacesTheOldOne)
{
    EXPECT_EQ(Run("function f() SleepPlain() end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    ScriptManager::SleepOnController(thread, mController[0].AsController());
    // The second wait first takes the callback and the reference off the first controller.
    // Otherwise the end of the old controller could wake a thread that is waiting for something
    // else.
    ScriptManager::SleepOnController(thread, mController[1].AsController());
    EXPECT_EQ(mController[0].mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(mController[0].mRefCount, 0);
    EXPECT_EQ(mController[1].mEndCallbacks.GetCount(), 1);
    // The thread has been put to sleep three times without waking and still counts one sleep, so
    // one wake is enough.
    EXPECT_EQ(thread->GetSleepCount(), 1);
    ScriptManager::SleepForSeconds(thread, 1.0f);
    EXPECT_EQ(mController[1].mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitTimed);
    // A null controller is a plain sleep.
    ScriptManager::SleepOnController(thread, nullptr);
    // A plain sleep does not cancel the wait already in place, so the timer set above stays in
    // force.
    EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitTimed);

    // A dead thread takes no wake-up callback.
    thread->SetRunState(ScriptObject::eDead);
    ScriptManager::SleepOnController(thread, mController[0].AsController());
    // Indexing creates instance 3. The dialog therefore exists, and a count of 0 below means that
    // the callback was refused, not that there was no dialog to take it.
    mDialogs.mDialogInstances[3];
    ScriptManager::SleepOnDialog(thread, 3, -1);
    EXPECT_EQ(mController[0].mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(mDialogs.mDialogInstances[3].GetCount(), 0);
}

TEST_F(ScriptThreadTest, DialogEndsWakeTheirThreads)
{
    // done counts finished threads over the whole test, so each check below adds one to the number
    // before it.
    EXPECT_EQ(Run("function f(classic, dlg) WaitDialog(tonumber(classic), tonumber(dlg)) done = (done or 0) + 1 end"),
              "");
    Callbacks& classic = mDialogs.mDialogInstances[7];
    Callbacks& dlg = mDialogs.mDlgInstances[7];

    // Both maps use id 7, which shows that the two kinds of dialog are kept apart: ending the
    // classic one leaves onDlg asleep.
    const Ptr<ScriptObject> onClassic = Start("f", {"7", "-1"});
    const Ptr<ScriptObject> onDlg = Start("f", {"-1", "7"});
    EXPECT_EQ(onClassic->GetWaitKind(), ScriptObject::eWaitDialog);
    EXPECT_EQ(classic.GetCount(), 1);
    EXPECT_EQ(dlg.GetCount(), 1);
    FakeDialogSeam::End(mDialogs.mDialogInstances, 7);
    EXPECT_EQ(Eval("done"), "1");
    EXPECT_EQ(onClassic->GetRunState(), ScriptObject::eDead);
    EXPECT_EQ(onDlg->GetRunState(), ScriptObject::eSleeping);
    FakeDialogSeam::End(mDialogs.mDlgInstances, 7);
    EXPECT_EQ(Eval("done"), "2");
    EXPECT_EQ(classic.GetCount() + dlg.GetCount(), 0);

    // No such instance: asleep until an explicit wake.
    const Ptr<ScriptObject> lost = Start("f", {"8", "-1"});
    EXPECT_EQ(lost->GetTypeName(), "Sleeping Thread");
    Update();
    ScriptManager::WakeThread(lost, 0);
    EXPECT_EQ(Eval("done"), "3");

    // Both ids -1: no sleep; the yield leaves the thread ready.
    const Ptr<ScriptObject> none = Start("f", {"-1", "-1"});
    // A thread that has yielded without sleeping carries the same type name as one that is
    // running.
    EXPECT_EQ(none->GetTypeName(), "Executing Thread");
    Update();
    EXPECT_EQ(Eval("done"), "4");

    // Killing a waiting thread takes its callback off the instance.
    const Ptr<ScriptObject> killed = Start("f", {"-1", "7"});
    EXPECT_EQ(dlg.GetCount(), 1);
    killed->SetRunState(ScriptObject::eDead);
    EXPECT_EQ(dlg.GetCount(), 0);
}

TEST_F(ScriptThreadTest, ASleepHandlerPassesItsResults)
{
    EXPECT_EQ(Run("function f() got = {WaitHandler()} end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitSleepHandler);
    EXPECT_EQ(thread->GetSleepHandler(), mpHandler);
    // The results are set while the thread is already waiting, since the handler is asked for them
    // when it finishes, not when the wait starts.
    mpHandler->mResults = {"ok", "42"};
    // The handler is not finished in this update, so the thread stays asleep and got is not yet
    // assigned.
    Update();
    EXPECT_EQ(Eval("got"), "nil");
    mpHandler->mbFinishOnUpdate = true;
    Update();
    EXPECT_EQ(Eval("table.concat(got, ',')"), "ok,42");
    // One "update" for each of the two steps, then the deletion once the results have been passed
    // on.
    EXPECT_EQ(mHandlerLog, (std::vector<std::string>{"update", "update", "deleted"}));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptThreadTest, AnAbandonedHandlerIsPolledUntilDone)
{
    EXPECT_EQ(Run("function f() WaitHandler() woken = true end"), "");
    Ptr<ScriptObject> thread = Start("f");
    // The handler is still busy when its thread dies, so it moves to the orphan list instead of
    // being deleted, and the thread lets go of it.
    thread->SetRunState(ScriptObject::eDead);
    EXPECT_EQ(thread->GetSleepHandler(), nullptr);
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 1);
    thread.reset();
    // Polling goes on although the thread is gone; two unfinished polls leave the handler in
    // place.
    Update();
    Update();
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 1);
    mpHandler->mbFinishOnUpdate = true;
    Update();
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 0);
    // One "abandoned" from the kill, three polls, and the deletion in the poll that finished.
    EXPECT_EQ(mHandlerLog, (std::vector<std::string>{"abandoned", "update", "update", "update", "deleted"}));
    EXPECT_EQ(Eval("woken"), "nil");

    // A handler that is done when its thread stops waiting goes at once.
    thread = Start("f");
    mpHandler->mbDone = true;
    mHandlerLog.clear();
    thread->SetRunState(ScriptObject::eDead);
    // There is no "abandoned" entry because a finished handler needs no further polling and skips
    // the orphan list.
    EXPECT_EQ(mHandlerLog, (std::vector<std::string>{"deleted"}));
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 0);
}

TEST_F(ScriptThreadTest, TypeNamesOfThreads)
{
    EXPECT_EQ(Run("function f() inside = TypeName() SleepPlain() end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    EXPECT_EQ(Eval("inside"), "Executing Thread");
    EXPECT_EQ(thread->GetTypeName(), "Sleeping Thread");
    ScriptManager::WakeThread(thread, 0);
    EXPECT_EQ(thread->GetTypeName(), "Dead Thread");
    EXPECT_EQ(Eval("TypeName()"), "(none)");
}

TEST_F(ScriptThreadTest, ADeadThreadStillCountedIsReportedEveryUpdate)
{
    EXPECT_EQ(Run("function f() end"), "");
    Ptr<ScriptObject> thread = Start("f");
    Update();
    Update();
    // The one reference is the test's own pointer. The report repeats with each update until that
    // pointer is dropped.
    EXPECT_EQ(mCapture.Lines(), (Lines{{1, "", "Dead thread still referenced! Refs: 1 id: "},
                                       {1, "", "Dead thread still referenced! Refs: 1 id: "}}));
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 1);
    // Taken while the thread still exists, so the drop by one below is this thread.
    const size_t live = LiveScriptObjects();
    thread.reset();
    mCapture.Clear();
    Update();
    EXPECT_EQ(mCapture.Lines(), Lines{});
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    EXPECT_EQ(LiveScriptObjects(), live - 1); // no table: deleted at once
}

TEST_F(ScriptThreadTest, AReapedThreadHeldByAScriptGoesWithTheCollector)
{
    EXPECT_EQ(Run("function f() Yield() end\n"
                  "t = ThreadStart(f)"),
              "");
    // The thread resumes from its yield, ends and is reaped in this one update. The Lua table in t
    // does not count as a reference that keeps it on the threads list, but it moves the object to
    // the dead list instead of deleting it.
    Update();
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 1);
    EXPECT_EQ(Eval("type(t.__ScriptObject)"), "userdata");
    // With t gone nothing in Lua reaches the table, and collecting it deletes the object.
    EXPECT_EQ(Run("t = nil collectgarbage('collect')"), "");
    EXPECT_EQ(ScriptObject::GetDeadList().GetCount(), 0);
}

TEST_F(ScriptThreadTest, ASleepThatIsNotAllowedIsReportedAndHappens)
{
    // The first yield gives the test the chance to set the flag before the script calls Sleep.
    EXPECT_EQ(Run("function f() Yield() Sleep(1) done = true end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    thread->SetFlag(ScriptObject::eSleepNotAllowed, true);
    Update();
    // The flag leads to a report but does not prevent the sleep, so scripts keep their timing.
    // Checking here, before the thread ends, keeps the reaper's report about the held thread out
    // of the capture.
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "This thread is not allowed to sleep!"}}));
    EXPECT_EQ(thread->GetTypeName(), "Sleeping Thread");
    Update(1.0f);
    EXPECT_EQ(Eval("done"), "true");
}

TEST_F(ScriptThreadTest, WrongTypeIsReportedInsideAThread)
{
    EXPECT_EQ(Run("function f() NotOfRequestedType() end"), "");
    // Outside the test nobody holds the thread, so the wrong-type report is the only line.
    Start("f");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", ": ScriptObject is not of requested type."}}));
}

TEST_F(ScriptThreadTest, TheUpdateVisitsThreadsStartedDuringIt)
{
    EXPECT_EQ(Run("order = ''\n"
                  "function child() order = order .. 'c' Yield() order = order .. 'C' end\n"
                  "function parent() Yield() order = order .. 'p' ThreadStart(child) end"),
              "");
    Start("parent");
    // The new thread joins the list behind its parent while the list is being walked, so the walk
    // has to look up the next entry after a thread has run, not before.
    Update();
    // The child ran at its start and was resumed later in the same walk.
    EXPECT_EQ(Eval("order"), "pcC");
}

TEST_F(ScriptThreadTest, TheUpdateSurvivesThreadsKilledAndReapedDuringIt)
{
    EXPECT_EQ(Run("function victim() Yield() ran = true end\n"
                  "function killer() Yield() ThreadKill(v, true) end\n"
                  "function self() Yield() ThreadKill(GetCurrentThread(), true) after = true end"),
              "");
    // The order matters: killer stands before victim in the list, so it strikes while the victim
    // is the next one to be visited. The chunk also assigns v before the first update, when killer
    // reads it.
    EXPECT_EQ(Run("k = ThreadStart(killer) v = ThreadStart(victim) s = ThreadStart(self)"), "");
    Update();
    EXPECT_EQ(Eval("ran"), "nil");
    // Marking the running thread dead does not stop it. It goes on to the end of its function, and
    // the reaping it asked for must not free it while it runs.
    EXPECT_EQ(Eval("after"), "true");
    Update();
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
}

TEST_F(ScriptThreadTest, AThreadThatWakesItselfGoesOnRunning)
{
    // The wake must cancel the sleep without resuming, because a coroutine that is already running
    // cannot be resumed. The script therefore goes straight on to step 1 during its start.
    EXPECT_EQ(Run("function f() local me = GetCurrentThread() ThreadSleep(me) ThreadWake(me) step = 1 Yield() "
                  "step = 2 end"),
              "");
    const Ptr<ScriptObject> thread = Start("f");
    EXPECT_EQ(Eval("step"), "1");
    EXPECT_EQ(thread->GetTypeName(), "Executing Thread");
    Update();
    EXPECT_EQ(Eval("step"), "2");
}

TEST_F(ScriptThreadTest, ShutdownReleasesWaitingThreads)
{
    // The thread in t is held by a script global and the other one by nobody; Shutdown has to end
    // the wait of both.
    EXPECT_EQ(Run("function f() WaitController(0) end\n"
                  "function g() WaitHandler() end\n"
                  "t = ThreadStart(f)"),
              "");
    Start("g");
    EXPECT_EQ(mController[0].mEndCallbacks.GetCount(), 1);
    ScriptManager::Shutdown();
    EXPECT_EQ(mController[0].mEndCallbacks.GetCount(), 0);
    EXPECT_EQ(mController[0].mRefCount, 0);
    // The handler outlives the Lua state as an orphan, so polling has to work without one.
    EXPECT_EQ(mHandlerLog, (std::vector<std::string>{"abandoned"}));
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 1);
    mpHandler->mbFinishOnUpdate = true;
    ScriptManager::PollOrphanedSleepHandlers();
    EXPECT_EQ(ScriptManager::GetOrphanedSleepHandlerCount(), 0);
}

// Before the animation and dialog libraries exist their stand-ins take the
// wake-up callbacks and let them go: such a thread sleeps until a wake.
TEST_F(ScriptThreadTest, WithoutControllersAndDialogsAWaitIsAPlainSleep)
{
    ScopedSeam<AnimationSeam> noControllers(nullptr);
    ScopedSeam<DialogSeam> noDialogs(nullptr);
    ScopedSeam<DlgSeam> noDlgs(nullptr);
    EXPECT_EQ(Run("function f() WaitController(0) WaitDialog(1, -1) WaitDialog(-1, 1) done = true end"), "");
    const Ptr<ScriptObject> thread = Start("f");
    // The kind is recorded although no callback was registered and no reference taken.
    EXPECT_EQ(thread->GetWaitKind(), ScriptObject::eWaitController);
    EXPECT_EQ(mController[0].mRefCount, 0);
    Update();
    // Three waits, three wakes: each wake runs the thread just as far as its next wait.
    for (int wake = 0; wake < 3; ++wake)
        ScriptManager::WakeThread(thread, 0);
    EXPECT_EQ(Eval("done"), "true");
}

} // namespace
} // namespace script_test
