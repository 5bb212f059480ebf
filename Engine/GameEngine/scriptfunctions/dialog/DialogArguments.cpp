/*
 * Turns run ids into dialog runs. An explicit nil means the manager's current run, while an absent
 * argument is read as a number like any id; without a manager the result is null.
 */
#include "dialog/run/DialogManager.h"
#include "lua.h"
#include "scriptfunctions/dialog/DialogFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

DialogInstance* FindDialogRun(int runId)
{
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetDialogInstance(runId) : nullptr;
}

DialogInstance* GetDialogRunFromLuaArg(const ScriptFunctionFrame& frame, int index)
{
    if (frame.Has(index) && lua_type(frame.L(), index) == LUA_TNIL) {
        DialogManager* manager = DialogManager::Get();
        return manager ? manager->GetCurrentInstance() : nullptr;
    }
    return FindDialogRun(frame.Int(index));
}
