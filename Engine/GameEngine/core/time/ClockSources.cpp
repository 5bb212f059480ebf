/*
 * Reads the system's clocks. Milliseconds and the performance counter come from one monotonic
 * nanosecond reading, so setting the wall clock does not move them; the time stamp is the
 * processor's counter on x86.
 */
#include "core/time/ClockSources.h"

#include <chrono>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint64_t ReadCpuTimeStamp()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Wraps after about 49.7 days, as the timer it stands in for does.
uint32_t ClockSources::ReadMilliseconds()
{
    // The cast keeps the low 32 bits, so 4294967296 ms reads as 0.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u);
}

uint64_t ClockSources::ReadTimeStamp()
{
    return ReadCpuTimeStamp();
}

uint64_t ClockSources::ReadPerformanceCounter()
{
    return MonotonicNanoseconds();
}

uint64_t ClockSources::ReadPerformanceFrequency()
{
    return 1000000000u;
}

double ClockSources::ReadSeconds()
{
    // Both reads are virtual: a source with 30 ticks a second and a count of 45 gives 1.5.
    const uint64_t frequency = ReadPerformanceFrequency();
    return frequency ? static_cast<double>(ReadPerformanceCounter()) / static_cast<double>(frequency) : 0.0;
}
