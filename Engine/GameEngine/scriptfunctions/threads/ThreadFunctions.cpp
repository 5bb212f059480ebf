// Script functions over the script threads: start, identify, sleep, wake,
// kill, forbid sleeping and yield. The threads belong to the script runtime;
// these are thin entries into it.

#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The thread object at index; empty (after the reader's line for a value
// that is no script object) when the value is no thread.
Ptr<ScriptObject> ThreadArg(lua_State* L, int index)
{
    Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, false);
    if (object && object->GetKind() != ScriptObject::eKindThread)
        return {};
    return object;
}

void ReportForbiddenSleep()
{
    String line = ScriptManager::GetErrorLocation(ScriptManager::Runtime().mpCurrentThreadState);
    line += "This thread is not allowed to sleep!\n";
    ScriptConsoleWrite(0, "ScriptError", line);
}

int ThreadStart(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (lua_type(L, 1) != LUA_TFUNCTION) {
        ScriptConsoleWrite(0, "ScriptError", "Parameter is not a function!\n");
        frame.Clear();
        return frame.Return();
    }
    // No count is held across the push: at the memory budget the push raises
    // a Lua error, which would skip the count's release for good.
    ScriptObject* thread = ScriptManager::StartThread(L, 1).get();
    frame.Clear();
    if (thread)
        thread->PushToLua(L, false);
    else
        lua_pushnil(L);
    return frame.Return();
}

// The arguments stay: they come back ahead of the result.
int GetCurrentThread(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (const Ptr<ScriptObject>& thread = frame.CurrentThread())
        thread->PushToLua(L, false);
    else
        lua_pushnil(L);
    return frame.Return();
}

int GetNumExecutingThreads(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    lua_pushinteger(L, ScriptObject::GetThreadsList().GetCount());
    return frame.Return();
}

int Sleep(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const float seconds = frame.StoredNumber(1, ScriptNumbers::kAny);
    frame.Clear();
    // A time that is not a number would sleep the thread for ever.
    if (!frame.CanWait() || frame.Refused())
        return frame.Return();
    ScriptManager::SleepForSeconds(frame.CurrentThread(), seconds);
    return frame.Yield();
}

int ThreadSleep(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> thread = ThreadArg(L, 1);
    frame.Clear();
    if (thread)
        ScriptManager::SleepCurrentThread(thread);
    return frame.Return();
}

int ThreadWake(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> thread = ThreadArg(L, 1);
    frame.Clear();
    if (thread)
        ScriptManager::WakeThread(thread, 0);
    return frame.Return();
}

// Kept for other builds; the stack is not cleared, so the arguments return.
int ReturnArguments(lua_State* L)
{
    return ScriptFunctionFrame(L).Return();
}

int ThreadKill(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (lua_isnil(L, 1)) {
        frame.Clear();
        return frame.Return();
    }
    const bool reapNow = frame.ArgCount() == 2 && frame.Bool(2);
    Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
    frame.Clear();
    if (!object)
        return frame.Return();
    if (object->GetKind() != ScriptObject::eKindThread) {
        ScriptConsoleWrite(0, "ScriptError", "Parameter is not a thread!\n");
        return frame.Return();
    }
    object->SetRunState(ScriptObject::eDead);
    if (reapNow) {
        ScriptObject* thread = object.get();
        object = {};
        // A thread that is still held (the running one, one that resumed it,
        // or one the engine waits on) must not be deleted under its caller:
        // the next script update reaps it.
        if (thread->GetRefCount() == 0)
            ScriptManager::ReapDeadThreads();
    }
    return frame.Return();
}

int ThreadIsRunning(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    bool running = false;
    if (!lua_isnil(L, 1)) {
        for (int i = 1; i <= frame.ArgCount() && !running; ++i) {
            const Ptr<ScriptObject> thread = ThreadArg(L, i);
            running = thread && thread->GetRunState() != ScriptObject::eDead;
        }
    }
    frame.Clear();
    lua_pushboolean(L, running);
    return frame.Return();
}

int ThreadIsSleeping(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> thread = ThreadArg(L, 1);
    frame.Clear();
    lua_pushboolean(L, thread && thread->GetRunState() == ScriptObject::eSleeping);
    return frame.Return();
}

int ThreadAllowSleep(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> thread = ThreadArg(L, 1);
    const bool allow = frame.Bool(2);
    frame.Clear();
    if (thread)
        thread->SetFlag(ScriptObject::eSleepNotAllowed, !allow);
    return frame.Return();
}

int Yield(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (!frame.CanWait())
        return frame.Return();
    frame.Clear();
    if (frame.CurrentThread()->HasFlag(ScriptObject::eSleepNotAllowed))
        ReportForbiddenSleep();
    return frame.Yield();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupThread);
}

ScriptBindingEntry sThreadStart(Group(), &ThreadStart, "ThreadStart");
ScriptBindingEntry sGetCurrentThread(Group(), &GetCurrentThread, "GetCurrentThread");
ScriptBindingEntry sGetNumExecutingThreads(Group(), &GetNumExecutingThreads, "GetNumExecutingThreads");
ScriptBindingEntry sSleep(Group(), &Sleep, "Sleep");
ScriptBindingEntry sThreadSleep(Group(), &ThreadSleep, "ThreadSleep");
ScriptBindingEntry sThreadWake(Group(), &ThreadWake, "ThreadWake");
ScriptBindingEntry sThreadSleepAll(Group(), &ReturnArguments, "ThreadSleepAll");
ScriptBindingEntry sThreadWakeAll(Group(), &ReturnArguments, "ThreadWakeAll");
ScriptBindingEntry sThreadKill(Group(), &ThreadKill, "ThreadKill");
ScriptBindingEntry sThreadIsRunning(Group(), &ThreadIsRunning, "ThreadIsRunning");
ScriptBindingEntry sThreadIsSleeping(Group(), &ThreadIsSleeping, "ThreadIsSleeping");
ScriptBindingEntry sThreadAllowSleep(Group(), &ThreadAllowSleep, "ThreadAllowSleep");
ScriptBindingEntry sYield(Group(), &Yield, "Yield");

} // namespace
