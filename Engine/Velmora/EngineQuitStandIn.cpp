// Until the script functions exist, the executable publishes the one a game
// needs to end itself: "EngineQuit" ends the main loop after this frame.
#include "lua.h"
#include "script/ScriptBindingEntry.h"
#include "script/ScriptBindingGroups.h"
#include "shell/window/GameWindow.h"

namespace {

int EngineQuit(lua_State*)
{
    GameWindow::PostQuit();
    return 0;
}

ScriptBindingEntry sEngineQuit(GetScriptBindingGroup(eScriptGroupEngine), &EngineQuit, "EngineQuit");

} // namespace
