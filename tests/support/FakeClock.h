#pragma once

#include <cstdint>

#include "core/time/ClockSources.h"

// The engine's clock sources, standing still until the test moves them;
// installed for the object's lifetime. Each new clock starts from zero with a
// performance counter of 1000 ticks a second. The one way tests fake time.
class FakeClock : public ClockSources {
public:
    FakeClock()
    {
        sMilliseconds = 0;
        sTimeStamp = 0;
        sPerformanceCounter = 0;
        sFrequency = 1000;
        mpPrevious = Install(this);
    }
    ~FakeClock() override { Install(mpPrevious); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t ReadMilliseconds() override { return sMilliseconds; }
    uint64_t ReadTimeStamp() override { return sTimeStamp; }
    uint64_t ReadPerformanceCounter() override { return sPerformanceCounter; }
    uint64_t ReadPerformanceFrequency() override { return sFrequency; }

    static inline uint32_t sMilliseconds = 0;
    static inline uint64_t sTimeStamp = 0;
    static inline uint64_t sPerformanceCounter = 0;
    static inline uint64_t sFrequency = 1000;

private:
    ClockSources* mpPrevious = nullptr;
};
