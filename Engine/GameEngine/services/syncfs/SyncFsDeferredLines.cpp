/*
 * Queues console lines or prints them at once; text passes through "%s", so a percent sign in a
 * line is not taken as formatting.
 */
#include "services/syncfs/SyncFsDeferredLines.h"

#include "core/console/ConsoleBase.h"

namespace SyncFs {

void ReportLine(DeferredLines* deferred, const String& line)
{
    if (deferred)
        deferred->push_back(line);
    else
        ConsolePrintf(0, nullptr, "%s", line.c_str());
}

void PrintDeferredLines(DeferredLines& deferred)
{
    for (const String& line : deferred)
        ConsolePrintf(0, nullptr, "%s", line.c_str());
    deferred.clear();
}

} // namespace SyncFs
