#include "lua.h"
#include "scene/agents/Agent.h"
#include "script/ScriptManager.h"

// A failing callback is not reported: its error text goes with the stack
// restore, and the next one is called.
void Agent::CallScriptSetupCallbacks()
{
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    // Callbacks may add entries (the list is read live), end the state or
    // destroy this very agent.
    WeakPointer<Agent> self(this);
    for (int i = 0;
         i < ScriptManager::Runtime().mAgentSetupRefs.GetSize() && L == ScriptManager::GetState() && self.get(); ++i) {
        const int ref = ScriptManager::Runtime().mAgentSetupRefs[i];
        if (ref == -1)
            continue;
        const int top = lua_gettop(L);
        ScriptManager::PushReference(L, ref);
        {
            // Let go of the script object before the call: a callback that
            // destroys this agent deletes it whatever its count.
            Ptr<ScriptObject> object = ScriptManager::GetAgentScriptObject(this);
            if (!object || object->PushToLua(L, false) == 0)
                lua_pushnil(L);
        }
        ScriptManager::CallOnStack(L, top + 1);
        lua_settop(L, top);
    }
}
