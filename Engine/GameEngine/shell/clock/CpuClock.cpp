/*
 * Finds how long one time-stamp tick lasts by dividing the performance-counter seconds since the
 * clock was made by the ticks counted in the same time. The frequency is shared by all clocks and
 * must be read before any seconds are, while each clock keeps its own start stamps.
 */
#include "shell/clock/CpuClock.h"

#include "core/time/ClockSources.h"

namespace {

CpuClock& ProcessClock()
{
    static CpuClock sClock;
    return sClock;
}

} // namespace

CpuClock::CpuClock() : mStartTicks(ClockSources::Get().ReadTimeStamp())
{
    if (sPerformanceFrequency == 0)
        ReadFrequency();
    mStartSeconds = ReadSeconds();
}

void CpuClock::ReadFrequency()
{
    sPerformanceFrequency = ClockSources::Get().ReadPerformanceFrequency();
    sSecondsPerPerformanceTick = sPerformanceFrequency ? 1.0 / static_cast<double>(sPerformanceFrequency) : 0.0;
}

double CpuClock::ReadSeconds()
{
    return static_cast<double>(ClockSources::Get().ReadPerformanceCounter()) * sSecondsPerPerformanceTick;
}

void CpuClock::Calibrate()
{
    ReadFrequency();
    const uint64_t ticksNow = ClockSources::Get().ReadTimeStamp();
    const double secondsNow = ReadSeconds();
    const int64_t ticks = static_cast<int64_t>(ticksNow - mStartTicks);
    // 3000000000 ticks over 1.5 s give 0.0000000005 s per tick.
    if (ticks > 0)
        mSecondsPerTick = (secondsNow - mStartSeconds) / static_cast<double>(ticks);
}

double CpuClock::GetSecondsPerTick()
{
    if (mQueryCount % 64 == 0)
        Calibrate();
    ++mQueryCount;
    return mSecondsPerTick;
}

void CpuClock::Initialize()
{
    // A clock source installed since the last start may count at another rate.
    ReadFrequency();
    CpuClock& clock = ProcessClock();
    // The constructor reads the frequency only while it is 0, hence the explicit read above. The
    // new clock's query count is 0, so its first query calibrates again.
    clock = CpuClock();
    clock.Calibrate();
}

CpuClock& CpuClock::GetInstance()
{
    return ProcessClock();
}
