// Playing chores from scripts: a new controller per call, the chore's agents
// bound through the call's own remap or the default table.

#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreInst.h"
#include "lua.h"
#include "resource/Ptr.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/chore/ChoreFunctions.h"
#include "scriptfunctions/controller/ControllerFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

Chore* ChoreFromLuaArg(lua_State* L, int index, Handle<Chore>& handle)
{
    handle = GetHandleFromLuaArg<Chore>(L, index);
    return handle.GetObject();
}

Map<String, String> ReadNamePairs(const ScriptFunctionFrame& frame, int first)
{
    Map<String, String> pairs;
    for (int i = first; i < frame.ArgCount(); i += 2)
        pairs[frame.Text(i)] = frame.Text(i + 1);
    return pairs;
}

namespace {

// ChorePlay's steps up to the start: the playing controller, counted by the
// returned pointer; empty when the chore cannot be loaded.
Ptr<PlaybackController> StartChore(ScriptFunctionFrame& frame)
{
    lua_State* L = frame.L();
    Handle<Chore> handle;
    Chore* chore = ChoreFromLuaArg(L, 1, handle);
    if (!chore) {
        frame.Clear();
        return {};
    }
    const int priority = frame.StoredInt(2, 100);
    // Three arguments name no whole pair: the default table applies.
    const bool ownRemap = frame.ArgCount() > 3;
    const Map<String, String> remap = ownRemap ? ReadNamePairs(frame, 3) : Map<String, String>();
    frame.Clear();
    if (frame.Refused())
        return {};

    Ptr<PlaybackController> controller(PlaybackController::Create());
    if (!controller)
        return {};
    if (!chore->CreatePlayback(priority, ownRemap ? &remap : nullptr, controller, false))
        return {};
    controller->Play();
    // A script sets looping again through the controller if it wants it.
    controller->mFlags &= ~PlaybackController::eLooping;
    return controller;
}

} // namespace

int ChorePlay(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = StartChore(frame);
    frame.Clear();
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int ChorePlayAndWait(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = StartChore(frame);
    frame.Clear();
    return SleepOnControllerAndYield(frame, controller.get());
}

int ChoreSetAgentRemap(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const int n = frame.ArgCount();
    // An odd count (or none) empties the table.
    const Map<String, String> table = n >= 2 && n % 2 == 0 ? ReadNamePairs(frame, 1) : Map<String, String>();
    frame.Clear();
    Chore::SetAgentRemapTable(table);
    return frame.Return();
}
