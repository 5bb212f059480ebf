#pragma once

#include <cstdint>

#include "shell/clock/CpuClock.h"
#include "support/FakeClock.h"

namespace dlg_test {

// Fake time at one CPU tick per millisecond, for the object's lifetime.
class FakeCpuTime {
public:
    FakeCpuTime()
    {
        FakeClock::sFrequency = 1000;
        CpuClock::Initialize();
        Advance(1.0);
        CpuClock::GetInstance().Calibrate();
    }
    // Both counters move on together, so every calibration gives 1 ms a tick.
    static void Advance(double seconds)
    {
        const auto ticks = static_cast<uint64_t>(seconds * 1000.0 + 0.5);
        FakeClock::sTimeStamp += ticks;
        FakeClock::sPerformanceCounter += ticks;
    }

private:
    FakeClock mClock;
};

} // namespace dlg_test
