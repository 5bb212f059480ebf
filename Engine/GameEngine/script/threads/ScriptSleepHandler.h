#pragma once

#include "core/list/ListNode.h"

struct lua_State;

// Long-running engine work that a sleeping script thread waits on. The thread
// owns its handler while it waits; the script update calls Update once per
// update until the handler is done, then wakes the thread with what
// PushResults pushes. A handler whose thread stops waiting first is
// abandoned and kept (orphaned) until it is done, then deleted. Its methods
// run on the main thread; work it starts elsewhere only signals completion,
// and Update turns that into mbDone. The links hold it on the orphan list.
class ScriptSleepHandler : public ListNode<ScriptSleepHandler, 0> {
public:
    ScriptSleepHandler() = default;
    ScriptSleepHandler(const ScriptSleepHandler&) = delete;
    ScriptSleepHandler& operator=(const ScriptSleepHandler&) = delete;
    virtual ~ScriptSleepHandler() = default;

    // Sets mbDone once the work is finished.
    virtual void Update() {}
    // The waiting thread no longer waits (killed, woken otherwise).
    virtual void Abandon() {}
    // Pushes the values the thread resumes with; returns how many.
    virtual int PushResults(lua_State*) { return 0; }

    bool IsDone() const { return mbDone; }

    bool mbDone = false;
};
