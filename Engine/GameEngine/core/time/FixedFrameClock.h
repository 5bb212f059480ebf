#pragma once

#include <cstdint>

#include "core/time/ClockSources.h"

// Game time that steps by exactly 1/30 s a frame whatever the frames take:
// every clock the frame reads stands still until Advance moves it by one
// frame. Installed in place of the system's sources for its lifetime (a
// screenshot run, a script test), so that an animated frame is the same on
// every machine. The frame clock must measure with the time-stamp counter (a
// millisecond count cannot hold 1/30 s), and the process CPU clock must be
// calibrated again once it is installed, so that one tick is one frame.
// Main thread only.
class FixedFrameClock : public ClockSources {
public:
    static constexpr uint64_t kFramesPerSecond = 30;

    FixedFrameClock();
    ~FixedFrameClock() override;
    FixedFrameClock(const FixedFrameClock&) = delete;
    FixedFrameClock& operator=(const FixedFrameClock&) = delete;

    // Frames since the clock was installed: one time-stamp tick and one
    // performance tick each.
    uint32_t ReadMilliseconds() override { return static_cast<uint32_t>(mFrames * 1000 / kFramesPerSecond); }
    uint64_t ReadTimeStamp() override { return mFrames; }
    uint64_t ReadPerformanceCounter() override { return mFrames; }
    uint64_t ReadPerformanceFrequency() override { return kFramesPerSecond; }

    void Advance() { ++mFrames; }

private:
    uint64_t mFrames = 0;
    ClockSources* mpPrevious = nullptr;
};
