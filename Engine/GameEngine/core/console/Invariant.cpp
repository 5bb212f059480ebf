/*
 * Reports a broken invariant first and aborts afterwards, if stopping is on. The thread test
 * precedes GetEngineConsole because only the main thread may read that pointer; the flag is atomic
 * because any thread may report.
 */
#include "core/console/Invariant.h"

#include <atomic>
#include <cstdlib>

#include "core/console/ConsoleBase.h"
#include "core/console/PlatformDebugOutput.h"
#include "core/thread/Thread.h"

namespace {
#ifdef NDEBUG
std::atomic<bool> sbStop{false};
#else
std::atomic<bool> sbStop{true};
#endif
} // namespace

void ReportBrokenInvariant(const char* condition, const char* file, int line)
{
    if (Thread::IsMainThread() && GetEngineConsole())
        ConsolePrintf(0, nullptr, "Broken invariant: %s (%s:%d)\n", condition, file, line);
    else
        PlatformDebugPrintf("Broken invariant: %s (%s:%d)\n", condition, file, line);
    if (sbStop.load())
        std::abort();
}

bool SetStopOnBrokenInvariant(bool stop)
{
    return sbStop.exchange(stop);
}
