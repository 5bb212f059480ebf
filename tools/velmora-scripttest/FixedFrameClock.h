#pragma once

#include <cstdint>

#include "shell/clock/ClockSources.h"

// Game time for a test run: every clock the frame reads stands still until
// Advance moves it by exactly one frame of 1/30 s. Installed in place of the
// system's sources for the whole run; the frame clock must measure with the
// time-stamp counter (a millisecond count cannot hold 1/30 s).
class FixedFrameClock {
public:
    static constexpr uint64_t kFramesPerSecond = 30;

    FixedFrameClock();
    ~FixedFrameClock();
    FixedFrameClock(const FixedFrameClock&) = delete;
    FixedFrameClock& operator=(const FixedFrameClock&) = delete;

    // Makes the process's CPU clock start from the fixed time, so that its
    // first calibration after one Advance gives exactly one frame per tick.
    void RestartCpuClock();
    void Advance();

private:
    ClockSources mPrevious;
};
