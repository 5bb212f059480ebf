// The classic dialogs' script callbacks and behaviour switches.

#include "scriptfunctions/dialogui/DialogUIFunctions.h"

#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogTimedText.h"
#include "dialog/ui/DialogUI.h"
#include "lua.h"
#include "script/values/LUAFunction.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// Argument 1 when it is a string; a number is not taken as its text.
String NameArg(const ScriptFunctionFrame& frame)
{
    // The type is tested directly because lua_isstring would accept a number too. A missing
    // argument, nil or a number all give the empty name.
    return frame.Has(1) && lua_type(frame.L(), 1) == LUA_TSTRING ? frame.Text(1) : String();
}

// With `replace` the name goes to the event's SetCallback; without it a further callback joins the
// event's list, so repeated calls add up. New choice, dialog begin and dialog end replace; the
// branch, item and exchange events add.
int SetCallback(lua_State* L, DialogUI::Event event, bool replace)
{
    ScriptFunctionFrame frame(L);
    const String name = NameArg(frame);
    frame.Clear();
    DialogUI* ui = DialogUI::Get();
    // Without a dialog UI the name is dropped and not kept for later, so scripts must register
    // once the UI exists.
    if (!ui)
        return frame.Return();
    if (replace) {
        ui->SetCallback(event, name);
    } else if (auto* callback = new LUAFunction(name)) {
        // No pointer to the new object is kept here; after Add only the event's list refers to it.
        ui->GetCallbacks(event).Add(callback);
    }
    return frame.Return();
}

// The script's arguments are cleared unread, so a call with false sends the same flag as a call
// with none.
int SetBehaviorFlag(lua_State* L, int flag)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    if (DialogManager* manager = DialogManager::Get())
        manager->SetBehaviorFlag(flag);
    return frame.Return();
}

} // namespace

int DialogUISetNewChoiceCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eNewChoice, true);
}

int DialogUISetDlgBeginCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eDialogBegin, true);
}

int DialogUISetDlgEndCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eDialogEnd, true);
}

int DialogUISetBranchBeginCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eBranchBegin, false);
}

int DialogUISetBranchEndCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eBranchEnd, false);
}

int DialogUISetItemBeginCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eItemBegin, false);
}

int DialogUISetItemEndCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eItemEnd, false);
}

int DialogUISetExchangeBeginCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eExchangeBegin, false);
}

int DialogUISetExchangeEndCallback(lua_State* L)
{
    return SetCallback(L, DialogUI::eExchangeEnd, false);
}

int DialogUISetDlgTestCallback(lua_State* L)
{
    // This callback is no DialogUI event and has a setter of its own, so it does not go through
    // SetCallback.
    ScriptFunctionFrame frame(L);
    const String name = NameArg(frame);
    frame.Clear();
    if (DialogUI* ui = DialogUI::Get())
        ui->SetDlgTestCallback(name);
    return frame.Return();
}

int DialogSetExchangeRepeatedCallback(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = NameArg(frame);
    frame.Clear();
    // Held by the manager and not by the UI, so here it is the manager that must exist for the
    // name to be kept.
    if (DialogManager* manager = DialogManager::Get())
        manager->SetExchangeRepeatedCallback(name);
    return frame.Return();
}

int DialogSetBCEnterItemBehavior(lua_State* L)
{
    return SetBehaviorFlag(L, DialogManager::eBCEnterItemBehavior);
}

int DialogSetBCItemExecuteBehavior(lua_State* L)
{
    return SetBehaviorFlag(L, DialogManager::eBCItemExecuteBehavior);
}

int DialogSetBGChoreBehaviorVersion2(lua_State* L)
{
    return SetBehaviorFlag(L, DialogManager::eBGChoreBehaviorVersion2);
}

int DialogSetAllowDispTextForEmptyExchangesBehavior(lua_State* L)
{
    return SetBehaviorFlag(L, DialogManager::eAllowDispTextForEmptyExchanges);
}

// Needs neither manager nor UI. It sets the lowest bit and keeps the others, so a second call
// changes nothing.
int TimedTextUseCreateChores(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    *GetTimedTextCreateChoresFlag() |= 1;
    return frame.Return();
}
