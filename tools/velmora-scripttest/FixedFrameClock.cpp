#include "FixedFrameClock.h"

#include "shell/clock/CpuClock.h"

namespace {

// Frames since the run began: one time-stamp tick and one performance tick each.
uint64_t sFrames = 0;

uint32_t ReadMilliseconds()
{
    return static_cast<uint32_t>(sFrames * 1000 / FixedFrameClock::kFramesPerSecond);
}

uint64_t ReadTicks()
{
    return sFrames;
}

uint64_t ReadFrequency()
{
    return FixedFrameClock::kFramesPerSecond;
}

} // namespace

FixedFrameClock::FixedFrameClock()
{
    sFrames = 0;
    mPrevious = ClockSources::Install({&ReadMilliseconds, &ReadTicks, &ReadTicks, &ReadFrequency});
}

FixedFrameClock::~FixedFrameClock()
{
    ClockSources::Install(mPrevious);
}

void FixedFrameClock::RestartCpuClock()
{
    CpuClock::Initialize();
}

void FixedFrameClock::Advance()
{
    ++sFrames;
}
