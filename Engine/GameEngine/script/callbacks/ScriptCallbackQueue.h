#pragma once

struct lua_State;
class QueuedScriptCallback;

// Named Lua function calls posted from any thread and run on the main
// thread by the script update. One global queue.
class ScriptCallbackQueue {
public:
    // Any thread. The queue owns the callback from now on (null is ignored).
    static void Post(QueuedScriptCallback* callback);
    // Main thread, script update: prints each queued callback's console line
    // and calls and deletes it, in posting order, callbacks posted meanwhile
    // included. The lock is held
    // only to take one callback, never while it runs, so a worker posting
    // never waits on a script. Without a main state the callbacks are
    // deleted uncalled.
    static void RunPending(lua_State* L);
    // Main thread, script shutdown: deletes every queued callback uncalled.
    static void Clear();
};
