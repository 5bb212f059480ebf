// The node-begin and node-end script callbacks of node-graph dialogs.

#include <set>
#include <string>

#include "dlg/runtime/DlgExecutor.h"
#include "lua.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

namespace {

// Maps a node type, or kAllNodeTypes, to a function name. Being a local static, the map is built
// on first use and is ready however early a registration comes.
std::map<int, String>& BeginCallbacks()
{
    static std::map<int, String> sCallbacks;
    return sCallbacks;
}

std::map<int, String>& EndCallbacks()
{
    static std::map<int, String> sCallbacks;
    return sCallbacks;
}

// Callback names already reported missing: a dialog meets the callback at
// every node of every run, and one line says it all.
std::set<String>& ReportedMissing()
{
    static std::set<String> sNames;
    return sNames;
}

void CallRegistered(const std::map<int, String>& registry, int type, const Handle<Dlg>& dlg, const DlgObjID& nodeId,
                    int instanceId, int count)
{
    // Copied: a callback may register or clear callbacks.
    String own, all;
    // The type's own callback runs before the one for all types. With A registered for type 5 and
    // B for all types, a node of type 5 runs A then B, and one of type 6 runs only B. An empty
    // name counts as no callback.
    if (const auto found = registry.find(type); found != registry.end())
        own = found->second;
    if (const auto found = registry.find(DlgExecutor::kAllNodeTypes); found != registry.end())
        all = found->second;
    if (!own.empty())
        DlgExecutor::RunNodeScriptCallback(own, dlg, nodeId, instanceId, count);
    if (!all.empty())
        DlgExecutor::RunNodeScriptCallback(all, dlg, nodeId, instanceId, count);
}

} // namespace

void DlgExecutor::SetCallbackNodeBegin(int key, const String& function)
{
    BeginCallbacks()[key] = function;
    // Forgetting the name lets a newly registered function be reported again if it is still
    // missing.
    ReportedMissing().erase(function);
}

void DlgExecutor::SetCallbackNodeEnd(int key, const String& function)
{
    EndCallbacks()[key] = function;
    ReportedMissing().erase(function);
}

void DlgExecutor::CallNodeBeginCallbacks(int type, const Handle<Dlg>& dlg, const DlgObjID& nodeId, int instanceId,
                                         int count)
{
    CallRegistered(BeginCallbacks(), type, dlg, nodeId, instanceId, count);
}

void DlgExecutor::CallNodeEndCallbacks(int type, const Handle<Dlg>& dlg, const DlgObjID& nodeId, int instanceId,
                                       int count)
{
    CallRegistered(EndCallbacks(), type, dlg, nodeId, instanceId, count);
}

void DlgExecutor::RunNodeScriptCallback(const String& function, const Handle<Dlg>& dlg, const DlgObjID& nodeId,
                                        int instanceId, int count)
{
    // Where a command would run: on the running script thread, else the
    // main state.
    lua_State* L = ScriptManager::Runtime().mpCurrentThread && ScriptManager::Runtime().mpCurrentThreadState
                       ? ScriptManager::Runtime().mpCurrentThreadState
                       : ScriptManager::GetState();
    if (!L || !ScriptManager::GetState() || !lua_checkstack(L, 6))
        return;
    const bool exists = ScriptManager::FunctionExists(function);
    // A missing name gets through once: the first insert succeeds and PushGlobalFunction is tried,
    // while later calls return here.
    if (!exists && !ReportedMissing().insert(function).second)
        return;
    const int top = lua_gettop(L);
    int f = 0;
    if (!ScriptManager::PushGlobalFunction(L, function, &f)) {
        lua_settop(L, top);
        return;
    }
    // The function was found, so should it vanish later, that is reported anew.
    ReportedMissing().erase(function);
    const String name = dlg.GetObjectName();
    lua_pushlstring(L, name.data(), name.size());
    // The script gets the id as text: 42 arrives as "dlg_id: 42".
    const std::string id = "dlg_id: " + std::to_string(nodeId.GetID());
    lua_pushlstring(L, id.data(), id.size());
    // Going through unsigned keeps the number from being negative: with 32-bit integers, -1
    // becomes 4294967295.
    lua_pushnumber(L, lua_Number(unsigned(instanceId)));
    lua_pushnumber(L, lua_Number(unsigned(count)));
    // As a command runs: a thread of its own, whose results are dropped.
    if (Ptr<ScriptObject> thread = ScriptManager::StartThread(L, f))
        if (!ScriptManager::Runtime().mbThreadCalls)
            thread->SetRunState(ScriptObject::eDead);
    // Puts the stack back to its height on entry, whatever the call left there, since L may belong
    // to a script that is still running.
    lua_settop(L, top);
}

void DlgExecutor::ClearNodeCallbacks()
{
    BeginCallbacks().clear();
    EndCallbacks().clear();
    ReportedMissing().clear();
}

const std::map<int, String>& DlgExecutor::GetNodeBeginCallbacks()
{
    // This is the live map, not a copy. A caller that runs callbacks while iterating could have
    // its iterators invalidated by ClearNodeCallbacks.
    return BeginCallbacks();
}

const std::map<int, String>& DlgExecutor::GetNodeEndCallbacks()
{
    return EndCallbacks();
}
