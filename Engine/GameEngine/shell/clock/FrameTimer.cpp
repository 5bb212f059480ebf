/*
 * Turns the time between two updates into a frame delta: it reads the chosen counter, limits and
 * scales the result, then feeds it to the history and the total. The raw delta is kept as
 * measured, before any limit. Start must come before the first update timed in milliseconds, or
 * that update measures from stamp 0.
 */
#include "shell/clock/FrameTimer.h"

#include <algorithm>
#include <iterator>

#include "core/time/ClockSources.h"
#include "shell/clock/CpuClock.h"
#include "shell/platform/Platform.h"

void FrameTimer::Start()
{
    mMillisecondStamp = ClockSources::Get().ReadMilliseconds();
}

void FrameTimer::Update()
{
    ClockSources& sources = ClockSources::Get();
    // Wraps instead of overflowing, after 2^31 frames.
    mFrameCounter = static_cast<int>(static_cast<uint32_t>(mFrameCounter) + 1u);

    // Each source is read once: the measuring read is also the new stamp.
    float delta;
    if (mbUseMillisecondTimer) {
        const uint32_t now = sources.ReadMilliseconds();
        delta = static_cast<float>(now - mMillisecondStamp) / 1000.0f; // unsigned: a wrap stays small
        mMillisecondStamp = now;
        // The unused timer's stamp moves on too, so after a switch of timers the next delta still
        // covers one frame.
        mTimeStampStamp = sources.ReadTimeStamp();
    } else {
        const uint64_t now = sources.ReadTimeStamp();
        delta = static_cast<float>(static_cast<double>(now - mTimeStampStamp) *
                                   CpuClock::GetInstance().GetSecondsPerTick());
        mTimeStampStamp = now;
        mMillisecondStamp = sources.ReadMilliseconds();
    }
    mRawDelta = delta;

    // At scale 2 a raw 0.5 s is cut to 0.2 and then doubled to 0.4; a raw 6 s gives 0.
    if (delta > kStallDelta)
        delta = 0.0f;
    else if (delta > kMaxDelta)
        delta = kMaxDelta;
    delta *= mTimeScale;
    if (Platform* platform = Platform::GetInstance(); platform && platform->IsPaused())
        delta = 0.0f;
    mDelta = delta;
    if (delta <= 0.0f)
        return;

    if (mbHistoryReset) {
        std::fill(std::begin(mHistory), std::end(mHistory), 0.0f);
        mbHistoryReset = false;
    } else {
        mHistory[static_cast<uint32_t>(mFrameCounter) % kHistorySize] = delta;
        float sum = 0.0f;
        int count = 0;
        for (float entry : mHistory) {
            if (entry > 0.0f) {
                sum += entry;
                ++count;
            }
        }
        // Only positive deltas are stored, so 0 marks an unused slot, and the entry just written
        // keeps count at 1 or more.
        mAverageDelta = sum / static_cast<float>(count);
    }
    mTotalTime += delta;
}

void FrameTimer::SetTimeScale(float scale)
{
    // Written this way round, the test turns away NaN as well.
    if (!(scale > 0.0f))
        return;
    mTimeScale = std::min(scale, kMaxTimeScale);
    mbHistoryReset = true;
}
