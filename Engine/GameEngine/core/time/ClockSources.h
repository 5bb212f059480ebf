#pragma once

#include <cstdint>

#include "core/seams/Swappable.h"

// The time sources of every clock of the engine: a millisecond counter that
// wraps at 32 bits (the multimedia timer), the CPU time-stamp counter and the
// high-resolution performance counter with its frequency. The base class
// reads the system's (monotonic milliseconds and nanoseconds; the time stamp
// is the processor's counter where it has one); tests install one that stands
// still until they move it (support/FakeClock.h). Read on the main thread.
class ClockSources : public Swappable<ClockSources> {
public:
    virtual uint32_t ReadMilliseconds();
    virtual uint64_t ReadTimeStamp();
    virtual uint64_t ReadPerformanceCounter();
    // Ticks of the performance counter per second.
    virtual uint64_t ReadPerformanceFrequency();

    // The performance counter in seconds.
    double ReadSeconds();
};

// The processor's time-stamp counter (a steady clock's count where there is none).
uint64_t ReadCpuTimeStamp();
