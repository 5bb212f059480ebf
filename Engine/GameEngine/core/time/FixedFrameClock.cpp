/*
 * Swaps itself in when constructed and hands back what Install returned when destroyed.
 */
#include "core/time/FixedFrameClock.h"

FixedFrameClock::FixedFrameClock() : mpPrevious(Install(this)) {}

FixedFrameClock::~FixedFrameClock()
{
    Install(mpPrevious);
}
