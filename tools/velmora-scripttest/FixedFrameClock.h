#pragma once

#include <cstdint>

#include "core/time/ClockSources.h"

// Game time for a test run: every clock the frame reads stands still until
// Advance moves it by exactly one frame of 1/30 s. Installed in place of the
// system's sources for the whole run; the frame clock must measure with the
// time-stamp counter (a millisecond count cannot hold 1/30 s).
class FixedFrameClock : public ClockSources {
public:
    static constexpr uint64_t kFramesPerSecond = 30;

    FixedFrameClock();
    ~FixedFrameClock() override;
    FixedFrameClock(const FixedFrameClock&) = delete;
    FixedFrameClock& operator=(const FixedFrameClock&) = delete;

    // Frames since the run began: one time-stamp tick and one performance tick each.
    uint32_t ReadMilliseconds() override { return static_cast<uint32_t>(mFrames * 1000 / kFramesPerSecond); }
    uint64_t ReadTimeStamp() override { return mFrames; }
    uint64_t ReadPerformanceCounter() override { return mFrames; }
    uint64_t ReadPerformanceFrequency() override { return kFramesPerSecond; }

    // Makes the process's CPU clock start from the fixed time, so that its
    // first calibration after one Advance gives exactly one frame per tick.
    void RestartCpuClock();
    void Advance() { ++mFrames; }

private:
    uint64_t mFrames = 0;
    ClockSources* mpPrevious = nullptr;
};
