// Script threads: starting, resuming, sleeping and waking the coroutines the
// engine runs game logic in.

#include "lauxlib.h"
#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/ScriptManagerInternals.h"
#include "script/state/ScriptConsole.h"
#include "script/threads/ScriptSleepHandler.h"
#include "script/threads/ScriptWakeCallback.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/DlgSeam.h"

namespace {

// Puts the current thread and its state back when a run is over.
class CurrentThreadScope {
public:
    CurrentThreadScope()
        : mThread(ScriptManagerInternals::Runtime().mpCurrentThread),
          mpState(ScriptManagerInternals::Runtime().mpCurrentThreadState)
    {
    }
    ~CurrentThreadScope()
    {
        ScriptManagerInternals::Runtime().mpCurrentThread = mThread;
        ScriptManagerInternals::Runtime().mpCurrentThreadState = mpState;
    }
    CurrentThreadScope(const CurrentThreadScope&) = delete;
    CurrentThreadScope& operator=(const CurrentThreadScope&) = delete;

private:
    Ptr<ScriptObject> mThread;
    lua_State* mpState;
};

// The start of every typed sleep: the plain sleep, then the thread's earlier
// wait target is dropped when it was already asleep, so no stale callback
// or handler is left behind when a new one replaces it. Tells whether the
// thread may take a wake-up callback (a dead thread never resumes).
bool BeginTypedSleep(const Ptr<ScriptObject>& thread)
{
    const bool wasReady = thread->GetRunState() == ScriptObject::eReady;
    ScriptManager::SleepCurrentThread(thread);
    if (!wasReady)
        thread->ClearWait();
    return thread->GetRunState() != ScriptObject::eDead;
}

void DropValues(int count)
{
    if (lua_State* main = ScriptManager::GetState(); main && count > 0)
        lua_pop(main, count);
}

} // namespace

Ptr<ScriptObject> ScriptManager::StartThread(lua_State* L, int f)
{
    lua_State* main = GetState();
    if (!main || !L)
        return {};
    const int top = lua_gettop(L);
    if (f < 0)
        f = top + f + 1;
    if (f < 1 || f > top)
        return {};
    const int argCount = top - f;
    CurrentThreadScope scope;

    // The arguments stay where they are and the call is built around them,
    // so however many there are, a few slots above them are all it needs.
    if (!lua_checkstack(L, 4)) {
        lua_settop(L, f - 1);
        ScriptConsoleWrite(0, "ScriptError", "A thread cannot start with so many arguments.\n");
        return {};
    }
    if (!PushReferenceOfType(L, GetCreateCoroutineRef(), LUA_TFUNCTION, "kvCreateCoroutine")) {
        lua_settop(L, f - 1);
        return {};
    }
    lua_pushvalue(L, f);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != 0 || lua_gettop(L) != top + 1 || lua_type(L, top + 1) != LUA_TTHREAD) {
        lua_settop(L, f - 1);
        return {};
    }
    const int coroutine = top + 1;
    ScriptObject* object = ScriptObject::New();
    if (!object) {
        lua_settop(L, f - 1);
        return {};
    }
    Ptr<ScriptObject> thread(object);
    object->SetKind(ScriptObject::eKindThread);
    object->SetRunState(ScriptObject::eReady);
    object->mThreadStartIndex = f;
    object->mThreadArgCount = argCount;

    lua_pushvalue(L, coroutine);
    if (L != main) {
        lua_checkstack(main, 2);
        lua_xmove(L, main, 1);
    }
    object->mCoroutineRef = TakeReference(main);
    object->mpCoroutineState = lua_tothread(L, coroutine);

    if (!PushReferenceOfType(L, GetResumeRef(), LUA_TFUNCTION, "coroutine.resume")) {
        object->SetRunState(ScriptObject::eDead);
        lua_settop(L, f - 1);
        return thread;
    }
    // From f: coroutine.resume (in the function's place; the coroutine holds
    // the function), the coroutine, the arguments.
    lua_replace(L, f);
    lua_insert(L, f + 1);
    sRuntimeState.mpCurrentThread = thread;
    sRuntimeState.mpCurrentThreadState = object->mpCoroutineState;

    object->mbRunning = true;
    lua_pcall(L, argCount + 1, LUA_MULTRET, 0);
    object->mbRunning = false;
    if (lua_status(object->mpCoroutineState) != LUA_YIELD)
        object->SetRunState(ScriptObject::eDead);
    // The success flag of coroutine.resume; what the run returned stays.
    if (lua_gettop(L) >= f)
        lua_remove(L, f);
    return thread;
}

void ScriptManager::ResumeThread(const Ptr<ScriptObject>& thread, int valueCount)
{
    lua_State* main = GetState();
    // A thread that runs already (it woke itself, or a thread it resumed woke
    // it) goes on where it is: resuming it again would fail and kill it.
    if (!main || !thread || thread->mCoroutineRef == -1 || thread->mbRunning) {
        DropValues(valueCount);
        return;
    }
    CurrentThreadScope scope;
    const int base = lua_gettop(main) - valueCount;
    StepGarbageCollection();

    lua_checkstack(main, valueCount + 3);
    // A thread whose resume function or coroutine a script replaced cannot
    // go on: it ends as a failed run does.
    if (!PushReferenceOfType(main, GetResumeCoroutineRef(), LUA_TFUNCTION, "kvResumeCoroutine") ||
        !PushReferenceOfType(main, thread->mCoroutineRef, LUA_TTHREAD, "coroutine of a script thread") ||
        lua_tothread(main, -1) != thread->mpCoroutineState) {
        thread->SetRunState(ScriptObject::eDead);
        lua_settop(main, base);
        return;
    }
    for (int i = 1; i <= valueCount; ++i)
        lua_pushvalue(main, base + i);
    sRuntimeState.mpCurrentThreadState = thread->mpCoroutineState;
    sRuntimeState.mpCurrentThread = thread;

    thread->mbRunning = true;
    lua_pcall(main, valueCount + 1, LUA_MULTRET, 0);
    thread->mbRunning = false;
    if (lua_status(thread->mpCoroutineState) != LUA_YIELD)
        thread->SetRunState(ScriptObject::eDead);
    lua_settop(main, base);
}

void ScriptManager::WakeThread(Ptr<ScriptObject> thread, int valueCount)
{
    if (!thread || thread->GetRunState() != ScriptObject::eSleeping) {
        DropValues(valueCount);
        return;
    }
    thread->ClearWait();
    if (thread->mSleepCount > 0)
        --thread->mSleepCount;
    if (thread->mSleepCount != 0) {
        DropValues(valueCount);
        return;
    }
    thread->SetRunState(ScriptObject::eReady);
    ResumeThread(thread, valueCount);
}

void ScriptManager::SleepCurrentThread(Ptr<ScriptObject> thread)
{
    if (!thread)
        return;
    if (thread->HasFlag(ScriptObject::eSleepNotAllowed)) {
        String line = GetErrorLocation(sRuntimeState.mpCurrentThreadState);
        line += "This thread is not allowed to sleep!\n";
        ScriptConsoleWrite(0, "ScriptError", line);
    }
    if (thread->GetRunState() != ScriptObject::eReady)
        return;
    thread->SetRunState(ScriptObject::eSleeping);
    ++thread->mSleepCount;
    thread->ClearWait();
    thread->SetWaitKind(ScriptObject::eWaitPlain);
}

void ScriptManager::SleepOnController(Ptr<ScriptObject> thread, PlaybackController* controller)
{
    if (!thread)
        return;
    if (!controller) {
        SleepCurrentThread(thread);
        return;
    }
    if (!BeginTypedSleep(thread))
        return;
    thread->SetWaitKind(ScriptObject::eWaitController);
    AnimationSeam& controllers = AnimationSeam::Get();
    controllers.PlaybackControllerModifyRefCount(controller, 1);
    thread->mpController = controller;
    controllers.PlaybackControllerAddEndCallback(controller,
                                                 new ControllerWakeCallback(thread, &ScriptObject::WakeFromController));
}

void ScriptManager::SleepOnDialog(Ptr<ScriptObject> thread, int classicDialogId, int dlgInstanceId)
{
    if (!thread || (classicDialogId == -1 && dlgInstanceId == -1))
        return;
    if (!BeginTypedSleep(thread))
        return;
    thread->SetWaitKind(ScriptObject::eWaitDialog);
    DialogSeam& dialogs = DialogSeam::Get();
    // Without a running instance the thread sleeps until an explicit wake.
    if (classicDialogId == -1) {
        thread->mDlgInstanceId = dlgInstanceId;
        DlgSeam::Get().DlgInstanceAddEndCallback(dlgInstanceId,
                                                 new DialogWakeCallback(thread, &ScriptObject::WakeFromDlg));
    } else {
        thread->mDialogInstanceId = classicDialogId;
        dialogs.DialogInstanceAddEndCallback(classicDialogId,
                                             new DialogWakeCallback(thread, &ScriptObject::WakeFromDialog));
    }
}

void ScriptManager::SleepForSeconds(Ptr<ScriptObject> thread, float seconds)
{
    if (!thread)
        return;
    BeginTypedSleep(thread);
    thread->SetWaitKind(ScriptObject::eWaitTimed);
    thread->mSecondsLeft = seconds;
}

void ScriptManager::SleepOnHandler(Ptr<ScriptObject> thread, ScriptSleepHandler* handler)
{
    if (!handler)
        return;
    if (!thread) {
        // Nobody waits: the handler goes as if its thread had stopped waiting.
        ReleaseSleepHandler(handler);
        return;
    }
    BeginTypedSleep(thread);
    thread->SetWaitKind(ScriptObject::eWaitSleepHandler);
    thread->mpSleepHandler = handler;
}

void ScriptManager::ReleaseSleepHandler(ScriptSleepHandler* handler)
{
    if (!handler)
        return;
    if (handler->IsDone()) {
        delete handler;
        return;
    }
    handler->Abandon();
    sRuntimeState.mOrphanedSleepHandlers.PushBack(handler);
}

int ScriptManager::YieldThread(lua_State* L)
{
    return lua_yield(L, 0);
}
