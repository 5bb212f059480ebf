// Starting classic dialogs and solo items, waiting for their runs and
// steering them. Runs are held by id; a run that is missing answers false,
// -1, nil or the empty text, never a "ScriptError" line.

#include "animation/controllers/PlaybackController.h"
#include "containers/Map.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogUI.h"
#include "lua.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/dialog/DialogFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Arguments 1 to 3 of the run starters: the resource, the name and, read only
// when more than two are given, the start branch. The stack is cleared.
int StartRun(ScriptFunctionFrame& frame)
{
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(frame.L(), 1);
    const String name = frame.Text(2);
    const String branch = frame.ArgCount() > 2 ? frame.Text(3) : String();
    frame.Clear();
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->RunDialog(resource, name, branch) : -1;
}

// Arguments 1 to 3 of the continue functions; the stack is cleared.
bool ContinueRun(ScriptFunctionFrame& frame, int& runId)
{
    runId = frame.Int(1, -1);
    const String name = frame.Text(2);
    const String branch = frame.ArgCount() > 2 ? frame.Text(3) : String();
    frame.Clear();
    DialogManager* manager = DialogManager::Get();
    return manager && manager->QueueContinue(runId, name, branch);
}

// A run that is over but not yet reaped calls its stop callbacks no more: a
// thread put to sleep on it would never wake.
bool IsWaitable(int runId)
{
    const DialogInstance* run = runId != -1 ? FindDialogRun(runId) : nullptr;
    return run && !run->IsFinished();
}

// The calling thread sleeps until the run ends (not at all when there is
// nothing to wait for) and the call yields. Outside a thread that can be
// suspended the call just returns: a Lua error would end the caller.
int SleepOnRunAndYield(const ScriptFunctionFrame& frame, int runId)
{
    if (!frame.CanWait())
        return frame.Return();
    if (IsWaitable(runId))
        ScriptManager::SleepOnDialog(frame.CurrentThread(), runId, -1);
    return frame.Yield();
}

DialogInstance* CurrentRun()
{
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetCurrentInstance() : nullptr;
}

bool AnyRunActive()
{
    DialogManager* manager = DialogManager::Get();
    return manager && manager->IsActive();
}

} // namespace

int DialogRun(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = StartRun(frame);
    lua_pushinteger(L, id);
    return frame.Return();
}

int DialogRunAndWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = StartRun(frame);
    return SleepOnRunAndYield(frame, id);
}

int DialogContinue(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int id = -1;
    const bool queued = ContinueRun(frame, id);
    lua_pushboolean(L, queued ? 1 : 0);
    return frame.Return();
}

int DialogContinueAndWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int id = -1;
    if (!ContinueRun(frame, id))
        return frame.Return();
    return SleepOnRunAndYield(frame, id);
}

int DialogWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    if (!IsWaitable(id))
        return frame.Return();
    return SleepOnRunAndYield(frame, id);
}

int DialogStop(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    DialogManager* manager = DialogManager::Get();
    lua_pushboolean(L, manager && manager->StopInstance(id) ? 1 : 0);
    return frame.Return();
}

int DialogStopAll(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    if (DialogManager* manager = DialogManager::Get())
        manager->StopAll();
    return frame.Return();
}

int DialogExists(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Handle<DialogResource> resource = GetHandleFromLuaArg<DialogResource>(L, 1);
    const String name = frame.Text(2);
    const bool onlyAvailable = frame.ArgCount() > 2 && frame.Bool(3);
    frame.Clear();
    DialogResource* loaded = resource.GetObject();
    const bool exists = loaded && (loaded->FindDialog(name) || loaded->FindSoloItem(name, onlyAvailable));
    lua_pushboolean(L, exists ? 1 : 0);
    return frame.Return();
}

int DialogSetBranch(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    DialogInstance* run = GetDialogRunFromLuaArg(frame, 1);
    const String dialogName = frame.Text(2);
    const String branchName = frame.Text(3);
    frame.Clear();
    if (run)
        run->SetActiveBranch(dialogName, branchName);
    return frame.Return();
}

int DialogJumpToBranch(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    DialogInstance* run = GetDialogRunFromLuaArg(frame, 1);
    const String branchName = frame.Text(2);
    frame.Clear();
    const bool jumps = run && !branchName.empty() && run->SetJumpTarget(branchName);
    lua_pushboolean(L, jumps ? 1 : 0);
    return frame.Return();
}

int DialogIsRunning(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool byId = frame.Has(1);
    const int id = frame.Int(1, -1);
    frame.Clear();
    const bool running = byId ? FindDialogRun(id) != nullptr : AnyRunActive();
    lua_pushboolean(L, running ? 1 : 0);
    return frame.Return();
}

int DialogGetCurrentID(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    DialogManager* manager = DialogManager::Get();
    const int id = manager ? manager->GetCurrentId() : -1;
    if (id > 0)
        lua_pushinteger(L, id);
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogLineIsRunning(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    bool running = false;
    if (DialogInstance* current = CurrentRun())
        running = current->GetCurrentItemInstance() || DialogManager::Get()->CountRunningLines() > 0;
    else
        running = AnyRunActive();
    lua_pushboolean(L, running ? 1 : 0);
    return frame.Return();
}

int DialogIsSoloItemRunning(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    const DialogInstance* run = FindDialogRun(id);
    const bool running = run && (run->GetSoloItemInstance() || DialogManager::Get()->IsPending(id));
    lua_pushboolean(L, running ? 1 : 0);
    return frame.Return();
}

int DialogAdvanceCurrentLine(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    if (DialogManager* manager = DialogManager::Get()) {
        if (id == -1)
            manager->AdvanceAllCurrentLines();
        else
            manager->AdvanceCurrentLine(id);
    }
    return frame.Return();
}

int DialogClearRuntimeState(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    dialog_logic_props::ClearDialogLogicProps();
    return frame.Return();
}

int DialogSanityCheck(lua_State* L)
{
    // The dialog system's check always passes and says nothing.
    return ScriptFunctionDoingNothing(L);
}

int DialogGetInstanceActiveDlgName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    const DialogInstance* run = FindDialogRun(id);
    const String name = run ? run->GetActiveDialogName() : String();
    lua_pushlstring(L, name.c_str(), name.size());
    return frame.Return();
}

int DialogGetCurPlaybackController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool byId = frame.ArgCount() == 1;
    const int id = frame.Int(1, -1);
    frame.Clear();
    DialogInstance* run = byId ? FindDialogRun(id) : CurrentRun();
    Ptr<PlaybackController> controller;
    if (run) {
        controller = run->GetCurrentItemController();
        // An exchange without a chore plays on its timed text's controller.
        DialogUI* ui = DialogUI::Get();
        if (!controller && ui)
            controller = DialogUI::GetTimedTextController(ui->FindTimedTextByID(run->GetID()));
    }
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int DialogGetPlaybackController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    DialogInstance* run = FindDialogRun(id);
    if (!run)
        run = CurrentRun();
    const Ptr<PlaybackController> controller = run ? run->GetCurrentItemController() : Ptr<PlaybackController>();
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int DialogSetChoreAgentRemap(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int count = frame.ArgCount();
    Map<String, String> remap;
    // An odd count names no pairs at all: the remap is cleared.
    if (count >= 2 && count % 2 == 0) {
        for (int i = 1; i < count; i += 2)
            remap[frame.Text(i)] = frame.Text(i + 1);
    }
    frame.Clear();
    if (DialogManager* manager = DialogManager::Get())
        manager->SetChoreAgentRemap(remap);
    return frame.Return();
}
