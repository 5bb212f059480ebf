// The threads' share of the script update, reaping dead threads, and the
// release of every script object at shutdown.

#include <string>

#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "script/threads/ScriptSleepHandler.h"
#include "shell/seams/AnimationSeam.h"

namespace {

// The last step of reaping a thread nothing counts: a thread with a table is
// handed to the Lua collector (scripts may still hold it), one without is
// deleted.
void DisposeOfThread(ScriptObject* thread)
{
    lua_State* main = ScriptManager::GetState();
    if (thread->GetTableRef() != -1 && main) {
        thread->PushToLua(main, true);
        thread->DetachFromLua(main, true);
        lua_pop(main, 1);
    } else if (thread->IsDetached()) {
        thread->DetachFromLua(main, false);
    } else {
        delete thread;
    }
}

void UpdateThread(ScriptObject* thread, float frameDelta, lua_State* main)
{
    if (thread->GetRunState() == ScriptObject::eSleeping) {
        if (thread->GetWaitKind() == ScriptObject::eWaitSleepHandler) {
            ScriptSleepHandler* handler = thread->GetSleepHandler();
            if (!handler)
                return;
            handler->Update();
            if (handler->IsDone()) {
                const int top = lua_gettop(main);
                handler->PushResults(main);
                // The wake deletes the handler.
                ScriptManager::WakeThread(Ptr<ScriptObject>(thread), lua_gettop(main) - top);
                lua_settop(main, top);
            }
        } else if (thread->GetWaitKind() == ScriptObject::eWaitTimed) {
            thread->mSecondsLeft -= frameDelta;
            if (thread->mSecondsLeft <= 0.0f) {
                thread->mSecondsLeft = 0.0f;
                thread->SetWaitKind(0);
                ScriptManager::WakeThread(Ptr<ScriptObject>(thread), 0);
            }
        }
        return;
    }
    if (thread->GetRunState() == ScriptObject::eReady)
        ScriptManager::ResumeThread(Ptr<ScriptObject>(thread), 0);
}

} // namespace

void ScriptManager::UpdateThreads(float frameDelta)
{
    lua_State* main = GetState();
    if (!main)
        return;
    // A thread may start, wake, kill or reap threads while it runs: the walk
    // goes on from wherever the handled thread is now, or from the thread
    // that took its place when it left the list.
    ScriptObject* const outerAt = ScriptObject::spThreadWalkAt;
    const bool outerAdvanced = ScriptObject::sbThreadWalkAdvanced;
    ScriptObject* object = ScriptObject::GetThreadsList().GetHead();
    while (object) {
        ScriptObject::spThreadWalkAt = object;
        ScriptObject::sbThreadWalkAdvanced = false;
        if (object->GetKind() == ScriptObject::eKindThread)
            UpdateThread(object, frameDelta, main);
        object = ScriptObject::sbThreadWalkAdvanced ? ScriptObject::spThreadWalkAt : ScriptObject::List::Next(object);
    }
    ScriptObject::spThreadWalkAt = outerAt;
    ScriptObject::sbThreadWalkAdvanced = outerAdvanced;
}

void ScriptManager::ReapDeadThreads()
{
    // Only the dead threads, in the threads list's order.
    ScriptObject* object = ScriptObject::GetDeadThreadsList().GetHead();
    while (object) {
        ScriptObject* next = ScriptObject::DeadThreadList::Next(object);
        if (object->GetKind() == ScriptObject::eKindThread && object->GetRunState() == ScriptObject::eDead) {
            if (object->GetRefCount() != 0) {
                String line = "Dead thread still referenced! Refs: ";
                line += std::to_string(object->GetRefCount());
                line += " id: \n";
                ScriptConsoleWrite(1, nullptr, line);
            } else {
                object->ReleaseCoroutineRef();
                object->ClearWait();
                DisposeOfThread(object);
            }
        }
        object = next;
    }
    StepGarbageCollection();
}

void ScriptManager::PollOrphanedSleepHandlers()
{
    ScriptSleepHandler* handler = sRuntimeState.mOrphanedSleepHandlers.GetHead();
    while (handler) {
        ScriptSleepHandler* next = LinkedList<ScriptSleepHandler, 0>::Next(handler);
        handler->Update();
        if (handler->IsDone()) {
            sRuntimeState.mOrphanedSleepHandlers.Remove(handler);
            delete handler;
        }
        handler = next;
    }
}

void ScriptManager::ReleaseAllScriptObjects()
{
    ScriptObject::List& objects = ScriptObject::GetObjectsList();
    while (ScriptObject* object = objects.GetHead())
        delete object;
    ScriptObject::List& threads = ScriptObject::GetThreadsList();
    while (ScriptObject* thread = threads.GetHead()) {
        thread->SetRunState(ScriptObject::eDead);
        thread->ReleaseCoroutineRef();
        thread->ClearWait();
        DisposeOfThread(thread);
    }
    AnimationSeam::Get().DeleteUnreferenced();
}

void ScriptManager::DeleteDeadScriptObjects()
{
    ScriptObject::List& dead = ScriptObject::GetDeadList();
    while (ScriptObject* object = dead.GetHead())
        delete object;
}

void ScriptManager::ClearCurrentThread()
{
    sRuntimeState.mpCurrentThread.reset();
    sRuntimeState.mpCurrentThreadState = nullptr;
}
