#pragma once

#include <cstdint>

// The time sources of the frame clock and the CPU clock: a millisecond counter
// that wraps at 32 bits (the multimedia timer), the CPU time-stamp counter and
// the high-resolution performance counter with its frequency. One set serves
// the process; tests install fakes in place of the system's.
struct ClockSources {
    uint32_t (*mpReadMilliseconds)();
    uint64_t (*mpReadTimeStamp)();
    uint64_t (*mpReadPerformanceCounter)();
    uint64_t (*mpReadPerformanceFrequency)(); // ticks per second

    // Monotonic milliseconds and nanoseconds of the system; the time stamp is
    // the processor's counter where it has one.
    static const ClockSources& System();
    static const ClockSources& Current() { return sCurrent; }
    // Returns the set it replaces. Main thread, while no clock is being read.
    static ClockSources Install(const ClockSources& sources);

private:
    static ClockSources sCurrent;
};
