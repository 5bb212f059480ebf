// Script text given as a string: console-style commands with their results
// as text, and the threads of dialog script nodes.

#include "lua.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

// loadstring(text) on L: true with the compiled function on top, false with
// whatever loadstring answered instead (nil, an error value) on top.
bool CompileText(lua_State* L, const String& text)
{
    lua_checkstack(L, 3);
    ScriptManager::PushGlobal(L, "loadstring");
    lua_pushlstring(L, text.data(), text.size());
    if (lua_pcall(L, 1, 1, 0) != 0)
        return false;
    return lua_type(L, -1) == LUA_TFUNCTION;
}

// tostring(value at index); empty when that does not give a string.
String ToText(lua_State* L, int index)
{
    lua_checkstack(L, 3);
    ScriptManager::PushGlobal(L, "tostring");
    lua_pushvalue(L, index);
    String text;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* chars = lua_tolstring(L, -1, &length);
        text.assign(chars, length);
    }
    lua_pop(L, 1);
    return text;
}

} // namespace

DCArray<String> ScriptManager::ExecuteCommand(const String& text, bool* failedWhileRunning)
{
    if (failedWhileRunning)
        *failedWhileRunning = false;
    DCArray<String> results;
    lua_State* L = sRuntimeState.mpCurrentThread && sRuntimeState.mpCurrentThreadState
                       ? sRuntimeState.mpCurrentThreadState
                       : GetState();
    if (!L || !GetState())
        return results;
    const int top = lua_gettop(L);
    if (!CompileText(L, text)) {
        ScriptConsoleWrite(0, "ScriptOutput", "Command \"" + text + "\" failed to compile.\n");
        results.Add(String("FAILED"));
        lua_settop(L, top);
        return results;
    }
    if (Ptr<ScriptObject> thread = StartThread(L, top + 1)) {
        if (failedWhileRunning && thread->GetCoroutineState()) {
            const int status = lua_status(thread->GetCoroutineState());
            *failedWhileRunning = status != 0 && status != LUA_YIELD;
        }
        const int resultTop = lua_gettop(L);
        for (int i = top + 1; i <= resultTop; ++i)
            results.Add(ToText(L, i));
        // A command that answered is over; only a silent one may sleep on.
        if (resultTop > top || !sRuntimeState.mbThreadCalls)
            thread->SetRunState(ScriptObject::eDead);
    }
    lua_settop(L, top);
    return results;
}

Ptr<ScriptObject> ScriptManager::StartThreadFromText(const String& text)
{
    lua_State* L = GetState();
    if (!L)
        return {};
    const int top = lua_gettop(L);
    Ptr<ScriptObject> thread;
    if (CompileText(L, text))
        thread = StartThread(L, top + 1);
    lua_settop(L, top);
    return thread;
}
