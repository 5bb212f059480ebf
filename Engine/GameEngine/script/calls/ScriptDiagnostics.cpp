// The console streams of script output and errors, and two diagnostics for
// tools.

#include <cstdio>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

// Where script text goes when there is no console (or off the main thread,
// where the engine's console must not even be touched): nowhere.
ConsoleBase& DisabledConsole()
{
    static ConsoleBase* sConsole = [] {
        auto* console = new ConsoleBase();
        console->mbEnabled = false;
        return console;
    }();
    return *sConsole;
}

ConsoleBase& ScriptStream(const char* channel, int level)
{
    if (!Thread::IsMainThread() || GetEngineConsole() == nullptr)
        return DisabledConsole();
    GetEngineConsole()->mpChannel = channel;
    GetEngineConsole()->mLevel = level;
    return *GetEngineConsole();
}

} // namespace

ConsoleBase& ScriptManager::OutputStream(int level)
{
    return ScriptStream("ScriptOutput", level);
}

ConsoleBase& ScriptManager::ErrorStream(int level)
{
    return ScriptStream("ScriptError", level);
}

void ScriptManager::ReportRuntimeError(const char* text)
{
    String line = "*** LuaRuntimeError: ";
    line += text ? text : "";
    line += "\n";
    ScriptConsoleWrite(0, nullptr, line);
}

String ScriptManager::DumpCallStack(lua_State* L)
{
    String dump;
    if (!L)
        return dump;
    lua_Debug info;
    for (int level = 0; lua_getstack(L, level, &info); ++level) {
        lua_getinfo(L, "Snl", &info);
        char line[512];
        // A level without a name (the main chunk, a C function) shows "?".
        std::snprintf(line, sizeof line, "\t%d  %s() %s:%d\n", level, info.name ? info.name : "?", info.short_src,
                      info.currentline);
        dump += line;
    }
    return dump;
}
