#include "acting/ActingConsole.h"

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"

ConsoleBase* ActingConsole()
{
    if (!Thread::IsMainThread() || !gpConsole)
        return nullptr;
    gpConsole->mLevel = 0;
    gpConsole->mpChannel = nullptr;
    return gpConsole;
}
