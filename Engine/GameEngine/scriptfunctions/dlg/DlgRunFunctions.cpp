// Starting node-graph dialogs, waiting for them and steering them.

#include "animation/controllers/PlaybackController.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/nodes/DlgNodeInstanceChorePlayer.h"
#include "dlg/nodes/DlgNodeInstanceExchange.h"
#include "lua.h"
#include "script/values/HandleFromLuaArg.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/dlg/DlgFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Starts a dialog at the object arguments 1 and 2 name: its instance id, or
// -1. The frame's stack is cleared.
int StartDialog(ScriptFunctionFrame& frame)
{
    lua_State* L = frame.L();
    const Handle<Dlg> dlg = GetHandleFromLuaArg<Dlg>(L, 1);
    DlgNode* node = nullptr;
    DlgChild* child = nullptr;
    GetDlgObjectFromLuaArg(L, 2, dlg, node, child);
    // Both arguments have been turned into C++ values by now, so the stack can go; the callers
    // then push their results onto an empty one.
    frame.Clear();
    DlgManager* manager = DlgManager::Get();
    // Nothing starts without a place to start from: a second argument that names no node and no
    // child gives the invalid id, not a run from the dialog's beginning.
    if (!manager || (!node && !child))
        return UID::InvalidID();
    const Ptr<DlgContext> context(new DlgContext(dlg, DlgContext::eLiveRun, nullptr, Ptr<PropertySet>()));
    if (node)
        return manager->RunDlg(context, node->GetID(), false);
    Dlg* loaded = dlg.GetObject();
    // A child is not started alone: the run also needs the node that holds it, which is looked up
    // in the dialog by the child's id.
    const DlgObjID owner = loaded ? loaded->GetParentNodeID(child->GetID()) : DlgObjID::GetNullID();
    return manager->RunDlgFromChild(context, owner, child->GetID(), false);
}

// Gives null both when there is no manager and when the id is unknown. That is why the functions
// below can use DlgManager::Get() unchecked once this has found something.
Ptr<DlgInstance> FindInstance(int id)
{
    DlgManager* manager = DlgManager::Get();
    return manager ? manager->FindInstance(id) : Ptr<DlgInstance>();
}

// The node instance really running in the instance (inside conditionals,
// jumps and sequences); null when there is none.
Ptr<DlgNodeInstance> ActiveNodeInstance(int id)
{
    const Ptr<DlgInstance> instance = FindInstance(id);
    // The conditional produces a temporary Ptr, and binding it to a const reference keeps it alive
    // until the function returns.
    const Ptr<DlgNodeInstance>& current = instance ? instance->GetCurrentNodeInstance() : Ptr<DlgNodeInstance>();
    return current ? current->GetActiveInstance() : Ptr<DlgNodeInstance>();
}

int SleepOnInstanceAndYield(const ScriptFunctionFrame& frame, int id)
{
    // Called outside a thread the dialog runs on and the caller with it.
    if (!frame.CanWait())
        return frame.Return();
    // A start that failed has no dialog to sleep on, so the thread is not put to sleep on one, but
    // it still yields below.
    if (id != UID::InvalidID())
        ScriptManager::SleepOnDialog(frame.CurrentThread(), -1, id);
    return frame.Yield();
}

// The optional flag of the two-argument forms: read only when exactly two
// arguments are given.
bool OptionalFlag(const ScriptFunctionFrame& frame)
{
    // With one argument the flag is true, and so it is with three or more, whatever the second one
    // holds.
    return frame.ArgCount() == 2 ? frame.Bool(2) : true;
}

} // namespace

// Returns at once with the instance id, which the other functions here take as their first
// argument; -1 tells the script that nothing was started.
int DlgRun(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = StartDialog(frame);
    lua_pushinteger(L, id);
    return frame.Return();
}

// Unlike DlgRun it pushes no id. Where the caller cannot wait, the dialog is started all the same
// and the call returns at once.
int DlgRunAndWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = StartDialog(frame);
    return SleepOnInstanceAndYield(frame, id);
}

int DlgWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    // A dialog that has ended, or never ran, has no instance, so the script carries on without
    // yielding.
    if (!FindInstance(id))
        return frame.Return();
    return SleepOnInstanceAndYield(frame, id);
}

int DlgIsRunning(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    // Running means that the manager still finds the instance; whether it is paused is not looked
    // at.
    lua_pushboolean(L, FindInstance(id) ? 1 : 0);
    return frame.Return();
}

int DlgStop(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    // Has to be read before Clear, since it depends on both the argument count and the second
    // argument.
    const bool notify = OptionalFlag(frame);
    frame.Clear();
    // Stop, pause, resume and stop-after-node all test for the instance first, so a stale id makes
    // them do nothing and print nothing.
    if (FindInstance(id))
        DlgManager::Get()->StopInstance(id, true, notify);
    return frame.Return();
}

int DlgPause(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    if (FindInstance(id))
        DlgManager::Get()->Pause(id);
    return frame.Return();
}

int DlgResume(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    if (FindInstance(id))
        DlgManager::Get()->Resume(id);
    return frame.Return();
}

int DlgStopAfterNodeCompletes(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    // Left out, the flag is true and asks for the stop; passing false as the second argument hands
    // false to the manager instead.
    const bool flag = OptionalFlag(frame);
    frame.Clear();
    if (FindInstance(id))
        DlgManager::Get()->StopAfterNodeCompletes(id, flag);
    return frame.Return();
}

// Reports the innermost active node: while a conditional runs a node inside it, the script gets
// that node's id and not the conditional's. No instance, no active node or a null id gives nil.
int DlgGetCurrentNode(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    const Ptr<DlgNodeInstance> active = ActiveNodeInstance(id);
    const DlgNode* node = active ? active->GetNode().get() : nullptr;
    if (node && !node->GetID().IsNull())
        PushDlgObjIDToLua(L, node->GetID());
    else
        lua_pushnil(L);
    return frame.Return();
}

int DlgGetCurrentDialog(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    const Ptr<DlgNodeInstance> active = ActiveNodeInstance(id);
    // Asked of the active node instance and not of the dialog instance, so after a jump into
    // another dialog it is the node's own dialog that counts.
    const Handle<Dlg> dlg = active ? active->GetDlgHandle() : Handle<Dlg>();
    // The push is tried only for a loaded dialog, and nil goes on the stack when it reports
    // failure, so the script gets one value either way.
    if (!dlg.GetObject() || !PushHandleToLua(L, dlg))
        lua_pushnil(L);
    return frame.Return();
}

int DlgGetCurPlaybackController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, UID::InvalidID());
    frame.Clear();
    const Ptr<DlgNodeInstance> active = ActiveNodeInstance(id);
    // Two kinds of node instance are tried, chore and then exchange; both convert to the chore
    // player that holds the controller. A dynamic_cast of null gives null, so having no active
    // node needs no test of its own.
    DlgNodeInstanceChorePlayer* player = dynamic_cast<DlgNodeInstanceChore*>(active.get());
    if (!player)
        player = dynamic_cast<DlgNodeInstanceExchange*>(active.get());
    PushControllerToLua(L, player ? player->GetController().get() : nullptr);
    return frame.Return();
}
