#pragma once

#include <cstdint>

// Turns CPU time-stamp counts into seconds by calibrating them against the
// performance counter, averaged over the whole time since the clock was made.
// The engine keeps one process-wide clock, rebuilt on every resume from
// suspension. Main thread only.
class CpuClock {
public:
    // Takes the start stamps of both counters from the current clock sources.
    CpuClock();

    // Recomputes the seconds per tick. While the time-stamp counter has not
    // moved since construction the previous value stays (no division by 0).
    void Calibrate();
    // Calibrates on the first query and on every 64th after it.
    double GetSecondsPerTick();

    // Builds the process-wide clock anew and calibrates it at once.
    static void Initialize();
    static CpuClock& GetInstance();

    uint64_t mStartTicks;
    double mStartSeconds;
    double mSecondsPerTick = 0.0;
    uint32_t mQueryCount = 0;

private:
    static void ReadFrequency();
    static double ReadSeconds();

    // Shared by every clock; read when the first clock is made.
    static inline uint64_t sPerformanceFrequency = 0;
    static inline double sSecondsPerPerformanceTick = 0.0;
};
