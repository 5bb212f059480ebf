#include "script/state/ScriptConsole.h"

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"

void ScriptConsoleWrite(int level, const char* channel, std::string_view text)
{
    // Other threads must not even read gpConsole.
    if (!Thread::IsMainThread() || gpConsole == nullptr)
        return;
    gpConsole->mLevel = level;
    gpConsole->mpChannel = channel;
    *gpConsole << text;
}
