// Script functions that control the script runtime itself: loading, running
// text, printing, collection, the shutdown callback, the current script name,
// and the switches kept for other builds.

#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "services/http/HttpRequest.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace {

// Lets scripts steer the runtime they run in: load or execute more code, write to the console,
// collect garbage, name the current script and end the game. Most functions copy their arguments
// out of the Lua stack, clear it and hand the work to the script manager, the engine or the
// window. DoString and the script-name getter push results after that. The static entries at the
// end publish the functions under their script names.
int LoadScript(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    ScriptManager::RequestLoad(name, false);
    return frame.Return();
}

int DoString(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String text = frame.Text(1);
    frame.Clear();
    bool failed = false;
    const DCArray<String> results = ScriptManager::ExecuteCommand(text, &failed);
    // A chunk that fails while running gives no result: its error text is
    // not something the chunk returned.
    if (failed)
        return frame.Return();
    // The number of results is up to the chunk, and Lua promises a C function just 20 free slots,
    // so room is asked for first.
    lua_checkstack(L, results.GetSize());
    for (const String& result : results)
        lua_pushlstring(L, result.data(), result.size());
    return frame.Return();
}

int Print(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    size_t length = 0;
    // The explicit length keeps text with embedded zeros whole. Lua owns these characters, so they
    // are copied into a String before Clear drops the argument.
    const char* raw = frame.Has(1) ? lua_tolstring(L, 1, &length) : nullptr;
    const bool hasText = raw != nullptr;
    const String text = hasText ? String(raw, length) : String();
    int level = 0;
    bool isError = false;
    // The forms are text; text and level; text, level and error flag. With another count both
    // settings keep their defaults, level 0 and plain output.
    if (frame.ArgCount() == 2) {
        level = frame.Int(2);
    } else if (frame.ArgCount() == 3) {
        isError = frame.Bool(3);
        level = frame.Int(2);
    }
    frame.Clear();
    // A value Lua cannot read as a string, such as nil or a table, prints nothing, whereas an
    // empty string still prints its newline.
    if (!hasText)
        return frame.Return();
    // The marker line comes in addition: the word itself is still written below.
    if (text == "BREAK")
        ScriptConsoleWrite(0, "ScriptError", "USER BREAK\n");
    String line = text;
    line += '\n';
    ScriptConsoleWrite(level, isError ? "ScriptError" : "ScriptOutput", line);
    return frame.Return();
}

int GarbageCollect(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    ScriptManager::CollectGarbage(1);
    return frame.Return();
}

int RegisterShutdownCallback(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    // What is registered is a name, so the script passes the function's name as text and not the
    // function.
    GameEngine::SetShutdownCallback(name);
    return frame.Return();
}

int ScriptManagerGetCurrentScriptName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    const String& name = ScriptManager::GetCurrentScriptName();
    // Lua copies the characters, so the script's value does not change when the current name is
    // set later.
    lua_pushlstring(L, name.data(), name.size());
    return frame.Return();
}

int ScriptManagerSetCurrentScriptName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    ScriptManager::SetCurrentScriptName(name);
    return frame.Return();
}

int SetDoPostUpdateScriptCall(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool enabled = frame.Bool(1);
    frame.Clear();
    GameEngine::SetDoPostUpdateScriptCall(enabled);
    return frame.Return();
}

int EngineQuit(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    // Nothing waits on a transfer: the game ends within a frame.
    HttpRequestRunner::CancelAll("the game is quitting");
    // Posts the request and returns, so the calling script goes on running after EngineQuit.
    GameWindow::PostQuit();
    return frame.Return();
}

ScriptBindingGroup& Group()
{
    return GetScriptBindingGroup(eScriptGroupEngine);
}

ScriptBindingEntry sLoadScript(Group(), &LoadScript, "LoadScript");
ScriptBindingEntry sDoString(Group(), &DoString, "DoString");
ScriptBindingEntry sPrint(Group(), &Print, "Print");
ScriptBindingEntry sGarbageCollect(Group(), &GarbageCollect, "GarbageCollect");
ScriptBindingEntry sRegisterShutdownCallback(Group(), &RegisterShutdownCallback, "RegisterShutdownCallback");
ScriptBindingEntry sGetCurrentScriptName(Group(), &ScriptManagerGetCurrentScriptName,
                                         "ScriptManagerGetCurrentScriptName");
ScriptBindingEntry sSetCurrentScriptName(Group(), &ScriptManagerSetCurrentScriptName,
                                         "ScriptManagerSetCurrentScriptName");
ScriptBindingEntry sSetDoPostUpdateScriptCall(Group(), &SetDoPostUpdateScriptCall, "SetDoPostUpdateScriptCall");
// Tracing and verbosity belong to other builds.
ScriptBindingEntry sLuaSetTrace(Group(), &ScriptFunctionDoingNothing, "LuaSetTrace");
// These names stay registered so that scripts calling them do not fail on a nil global.
ScriptBindingEntry sLuaNotTrace(Group(), &ScriptFunctionDoingNothing, "LuaNotTrace");
ScriptBindingEntry sConsoleSetVerbosity(Group(), &ScriptFunctionDoingNothing, "ConsoleSetVerbosity");
ScriptBindingEntry sEngineQuit(Group(), &EngineQuit, "EngineQuit");

} // namespace
