#include "script/state/ScriptConsole.h"

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"

void ScriptConsoleWrite(int level, const char* channel, std::string_view text)
{
    // Other threads must not even read the engine console.
    if (!Thread::IsMainThread() || GetEngineConsole() == nullptr)
        return;
    GetEngineConsole()->mLevel = level;
    GetEngineConsole()->mpChannel = channel;
    *GetEngineConsole() << text;
}
