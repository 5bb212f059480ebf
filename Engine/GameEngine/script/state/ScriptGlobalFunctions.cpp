/*
 * Backs the print, _ALERT and error globals of game scripts, and the panic handler of the Lua
 * state. Each handler builds a whole line, newline included, and passes it to ScriptConsoleWrite;
 * none of them returns a value to Lua.
 */
#include <string_view>

#include "lua.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

std::string_view ToText(lua_State* L, int index)
{
    // The length comes from Lua, so text with embedded zeros stays whole. The view points into
    // Lua's own string, so copy it before the value is popped.
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string_view(text, length) : std::string_view();
}

} // namespace

int ScriptManager::LuaPanic(lua_State* L)
{
    String line = "PANIC: unprotected error in call to Lua API";
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        line += ToText(L, -1);
    line += "\n";
    ScriptConsoleWrite(0, nullptr, line);
    return 0;
}

// Prints, never raises: a script's error(...) goes on with the next statement.
int ScriptManager::LuaAlert(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (lua_type(L, i) != LUA_TSTRING)
            continue;
        String line(ToText(L, i));
        line += "\n";
        ScriptConsoleWrite(0, "ScriptError", line);
    }
    return 0;
}

int ScriptManager::LuaPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    const int tostring = count + 1;
    String line;
    for (int i = 1; i <= count; ++i) {
        if (AppendScriptObjectText(L, i, line))
            continue;
        // The function and its argument are pushed as copies, leaving the arguments and the
        // tostring slot in place for the next round.
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        // A failing tostring contributes nothing, not its error text.
        if (lua_pcall(L, 1, 1, 0) == 0 && (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER))
            line += ToText(L, -1);
        lua_pop(L, 1);
    }
    line += "\n";
    ScriptConsoleWrite(0, "ScriptOutput", line);
    return 0;
}
