/*
 * Hands out the one engine console with its level and channel reset on each call, so neither
 * carries over from earlier output.
 */
#include "acting/ActingConsole.h"

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"

ConsoleBase* ActingConsole()
{
    if (!Thread::IsMainThread() || !GetEngineConsole())
        return nullptr;
    GetEngineConsole()->mLevel = 0;
    GetEngineConsole()->mpChannel = nullptr;
    return GetEngineConsole();
}
