#pragma once

#include "core/time/FixedFrameClock.h"
#include "shell/clock/CpuClock.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

// The frame clock stepping by exactly 1/30 s a frame, as a screenshot run
// steps it, so that the work a frame does (the distance walked, a cycle's
// advance) is the same however long the benchmark's frames take: on the
// real clock a frame shorter than its resolution would measure no time, and
// time-driven work would skip it.
class FixedFrames {
public:
    FixedFrames()
    {
        GameEngine::GetFrameTimer().SetUseMillisecondTimer(false);
        CpuClock::Initialize();
        GameEngine::GetFrameTimer().Start();
    }

    // Time moves on one frame; the frame clock takes it.
    void Step()
    {
        mClock.Advance();
        GameEngine::GetFrameTimer().Update();
    }

private:
    FixedFrameClock mClock;
};
