/*
 * Hands out the time at which each present is due, moving the schedule on with each call while
 * pacing is on; the waiting is left to the caller.
 */
#include "Platform/gfx/gl/GLPresentPacer.h"

void GLPresentPacer::Start(uint32_t refreshHz)
{
    const uint32_t hz = refreshHz == 0 ? 60 : refreshHz;
    mPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1000000000 / hz));
    // The clock's epoch makes the first present count as late.
    mNext = Clock::time_point();
    mbOn = true;
}

GLPresentPacer::Clock::time_point GLPresentPacer::Due(Clock::time_point now)
{
    if (!mbOn)
        return now;
    if (mNext <= now) {
        mNext = now + mPeriod;
        return now;
    }
    const Clock::time_point due = mNext;
    mNext += mPeriod;
    return due;
}
