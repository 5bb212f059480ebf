/*
 * Swaps this clock in when built and puts the previous sources back when destroyed.
 */
#include "FixedFrameClock.h"

#include "shell/clock/CpuClock.h"

FixedFrameClock::FixedFrameClock() : mpPrevious(Install(this)) {}

FixedFrameClock::~FixedFrameClock()
{
    Install(mpPrevious);
}

void FixedFrameClock::RestartCpuClock()
{
    CpuClock::Initialize();
}
