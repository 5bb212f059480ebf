#include "script/callbacks/ScriptCallbackQueue.h"

#include <mutex>

#include "core/list/LinkedList.h"
#include "core/thread/SpinMutex.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

// Constant-initialised, so posting works from static initialisation on.
SpinMutex sLock;
LinkedList<QueuedScriptCallback, 0> sQueue;

QueuedScriptCallback* TakeFirst()
{
    std::lock_guard<SpinMutex> guard(sLock);
    QueuedScriptCallback* callback = sQueue.GetHead();
    if (callback)
        sQueue.Remove(callback);
    return callback;
}

void Run(QueuedScriptCallback& callback, lua_State* L)
{
    if (const String& line = callback.GetConsoleLine(); !line.empty())
        ScriptConsoleWrite(0, callback.GetConsoleLineChannel(), std::string_view(line.data(), line.size()));
    if (callback.GetFunctionName().empty() || !L || !ScriptManager::GetState())
        return;
    int f = 0;
    if (!ScriptManager::PushGlobalFunction(L, callback.GetFunctionName(), &f))
        return;
    callback.PushArguments(L);
    ScriptManager::ExecuteCall(L, f);
}

} // namespace

void ScriptCallbackQueue::Post(QueuedScriptCallback* callback)
{
    if (!callback)
        return;
    std::lock_guard<SpinMutex> guard(sLock);
    sQueue.PushBack(callback);
}

void ScriptCallbackQueue::RunPending(lua_State* L)
{
    // One callback at a time leaves the queue under the lock and runs outside
    // it: a worker that posts never waits on a script, and a callback that
    // waits on a posting worker cannot deadlock. Posts made meanwhile are
    // still run by this drain.
    while (QueuedScriptCallback* callback = TakeFirst()) {
        Run(*callback, L);
        delete callback;
    }
}

void ScriptCallbackQueue::Clear()
{
    while (QueuedScriptCallback* callback = TakeFirst())
        delete callback;
}
