// The choices a classic dialog run offers and the item it plays. Scripts
// number choices from 1; an index outside the choices answers the default
// and changes nothing.

#include "animation/chores/Chore.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogManager.h"
#include "localization/names/TextOptions.h"
#include "lua.h"
#include "script/values/PushToLua.h"
#include "scriptfunctions/dialog/DialogFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Arguments 1 and 2: the run and a choice index; the run is null unless the
// index is one of its choices, and `choice` is then 0-based. The stack is
// cleared.
DialogInstance* ReadChoice(ScriptFunctionFrame& frame, int& choice)
{
    // Both arguments are read before Clear empties the stack. The id goes straight to
    // FindDialogRun, so nil does not stand for the current run here as it does in
    // GetDialogRunFromLuaArg.
    const int id = frame.Int(1, -1);
    const int index = frame.Int(2);
    frame.Clear();
    DialogInstance* run = FindDialogRun(id);
    // With three choices, index 3 passes and becomes 2, while 0 and 4 give null. On null `choice`
    // is left untouched, so callers test the run before they use it.
    if (!run || index < 1 || index > run->GetNumChoices())
        return nullptr;
    choice = index - 1;
    return run;
}

// The length is passed along, so a zero byte inside the text does not cut it short. Lua makes its
// own copy, which lets callers hand in a temporary string.
void PushText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.size());
}

// A handle of a resource that is loaded or loads now; nil otherwise.
void PushLoadableHandle(lua_State* L, const HandleBase& handle)
{
    // The order matters: only a handle that has an object reaches PushHandleToLua. Callers pass an
    // empty handle when there is no run, so that case needs no branch of its own.
    if (!handle.HasObject() || !PushHandleToLua(L, handle))
        lua_pushnil(L);
}

// For functions whose one argument is the run. The stack is empty afterwards, so what the caller
// pushes next is its whole result.
DialogInstance* ReadRun(ScriptFunctionFrame& frame)
{
    const int id = frame.Int(1, -1);
    frame.Clear();
    return FindDialogRun(id);
}

} // namespace

// -1 means there is no such run, 0 a run that offers no choices at the moment. A script's loop
// from 1 to the count runs zero times for both.
int DialogGetNumChoices(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const DialogInstance* run = ReadRun(frame);
    lua_pushinteger(L, run ? run->GetNumChoices() : -1);
    return frame.Return();
}

// The boolean says whether the index named a choice of a known run, not what selecting it led to.
int DialogSelectChoice(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    DialogInstance* run = ReadChoice(frame, choice);
    if (run)
        run->SelectChoice(choice);
    lua_pushboolean(L, run ? 1 : 0);
    return frame.Return();
}

int DialogGetChoiceDispText(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    const DialogInstance* run = ReadChoice(frame, choice);
    // A local copy, because the option edits the text in place: the run's own text stays as it is.
    // Without a valid choice the copy is empty and a string is still returned, never nil.
    String text = run ? run->GetChoiceDispText(choice) : String();
    ApplyDirectorsCommentsOption(text);
    PushText(L, text);
    return frame.Return();
}

int DialogGetChoiceFirstLine(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    const DialogInstance* run = ReadChoice(frame, choice);
    String text = run ? run->GetChoiceFirstLine(choice) : String();
    ApplyDirectorsCommentsOption(text);
    PushText(L, text);
    return frame.Return();
}

// The name is passed on as stored: the text option applied to the displayed text and the first
// line is left out here.
int DialogGetChoiceName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    const DialogInstance* run = ReadChoice(frame, choice);
    PushText(L, run ? run->GetChoiceName(choice) : String());
    return frame.Return();
}

// Answers nil for an invalid choice, where the text getters answer a string, so a script can tell
// a bad index from a choice's userdata.
int DialogGetChoiceUserdata(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    const DialogInstance* run = ReadChoice(frame, choice);
    if (run)
        PushSymbolToLua(L, run->GetChoiceUserdata(choice));
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogGetChoiceTexture(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    int choice = 0;
    const DialogInstance* run = ReadChoice(frame, choice);
    PushLoadableHandle(L, run ? run->GetChoiceTexture(choice) : Handle<Z6Texture>());
    return frame.Return();
}

int DialogIsSoloItemCutscene(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int id = frame.Int(1, -1);
    frame.Clear();
    // The queue is asked first, so a start that is still pending is answered from its queued item
    // and the id is not looked up among the runs. No manager, no run and no item all give false,
    // the same answer as an item that is no cutscene.
    DialogManager* manager = DialogManager::Get();
    Ptr<DialogItem> item;
    // A start still queued: the item it will run.
    if (manager && manager->IsPending(id))
        item = manager->GetPendingSoloItem(id);
    else if (const DialogInstance* run = FindDialogRun(id))
        item = run->GetSoloItem();
    lua_pushboolean(L, item && item->mbCutscene ? 1 : 0);
    return frame.Return();
}

// Three answers: nil when no item is playing, otherwise true or false by the item's exit trigger.
// A plain truth test in a script treats nil and false alike.
int DialogItemExitsDialog(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const DialogInstance* run = ReadRun(frame);
    const Ptr<DialogItem> item = run ? run->GetPlayingItem() : Ptr<DialogItem>();
    if (item)
        lua_pushboolean(L, item->mExitTrigger == 2 ? 1 : 0);
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogExchangeExitsDialog(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // An item can only come from a run, so testing the item first also guards the later use of
    // `run`.
    const DialogInstance* run = ReadRun(frame);
    const Ptr<DialogItem> item = run ? run->GetPlayingItem() : Ptr<DialogItem>();
    // The item's exit, asked only while one of its exchanges plays.
    if (item && run->GetPlayingExchange())
        lua_pushboolean(L, item->mExitTrigger == 2 ? 1 : 0);
    else
        lua_pushnil(L);
    return frame.Return();
}

int DialogGetSoloItemChore(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const DialogInstance* run = ReadRun(frame);
    // The Ptr keeps the exchange alive while its chore handle is read. No run, no exchange and a
    // chore that cannot be had all end in nil.
    const Ptr<DialogExchange> exchange = run ? run->GetSoloItemExchange() : Ptr<DialogExchange>();
    PushLoadableHandle(L, exchange ? exchange->mhChore : Handle<Chore>());
    return frame.Return();
}
