#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/text/String.h"
#include "core/time/ClockSources.h"
#include "resource/Ptr.h"
#include "script/memory/ScriptHeap.h"
#include "script/objects/ScriptObject.h"
#include "script/threads/ScriptSleepHandler.h"

struct lua_State;

// What the script manager keeps between calls beside the Lua state: its
// heap, the collector's pace, the load under way, the agent set-up
// functions, the running thread and the way calls run. ScriptManager owns
// the one instance and changes it through its verbs; other libraries read
// it through ScriptManager::Runtime(), the script library itself (and its
// tests) changes it through ScriptManagerInternals. Main thread only.
struct ScriptRuntimeState {
    // ---- memory (memory/ScriptGarbageCollection.cpp) ----
    ScriptHeap mLuaHeap;
    // Bytes of Lua blocks in the main heap, as the main heap counts them.
    int64_t mLuaInMainHeap = 0;
    bool mbGCSuspended = false;
    // Ticks of the last partial collection; taken before the engine starts,
    // from the system's counter.
    uint64_t mLastPartialCollect = ClockSources::StandIn().ReadTimeStamp();

    // ---- loading (loading/ScriptLoader.cpp) ----
    String mPendingLoadName;
    bool mbLoadedFlag = false;
    String mCurrentScriptName;
    // References to agent set-up functions, in the order they were added.
    DCArray<int> mAgentSetupRefs;

    // ---- threads (threads/) ----
    // The thread whose coroutine runs now, and that coroutine's state; null
    // outside thread runs.
    Ptr<ScriptObject> mpCurrentThread;
    lua_State* mpCurrentThreadState = nullptr;
    LinkedList<ScriptSleepHandler, 0> mOrphanedSleepHandlers;

    // ---- calls (calls/ScriptCalls.cpp) ----
    // True: ExecuteCall runs calls as new script threads (a callback may
    // sleep); false: as plain protected calls.
    bool mbThreadCalls = true;
};
