/*
 * Reads the system's clocks behind four function pointers and keeps the one set of them the
 * process uses, which starts as the system set and can be swapped and later restored.
 */
#include "shell/clock/ClockSources.h"

#include <ctime>

#include "meta/PerfCounter.h"

namespace {

uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds widen to 64 bits before the multiplication: 5 s and 250000000 ns give 5250000000,
    // which is past the 32-bit range.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Wraps after about 49.7 days, as the timer it stands in for does.
uint32_t SystemMilliseconds()
{
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u);
}

uint64_t SystemFrequency()
{
    return 1000000000u;
}

constexpr ClockSources kSystem = {&SystemMilliseconds, &PerfCounter::ReadTimeStamp, &MonotonicNanoseconds,
                                  &SystemFrequency};

} // namespace

ClockSources ClockSources::sCurrent = kSystem;

const ClockSources& ClockSources::System()
{
    return kSystem;
}

ClockSources ClockSources::Install(const ClockSources& sources)
{
    ClockSources previous = sCurrent;
    sCurrent = sources;
    return previous;
}
