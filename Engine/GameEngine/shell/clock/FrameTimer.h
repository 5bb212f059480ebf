#pragma once

#include <cstdint>

// The frame clock: counts frames and turns the time between two updates into
// the frame delta every per-frame step uses (seconds). A stall of more than
// 5 s gives one frame of delta 0, anything above 0.2 s is cut to 0.2 s, the
// game's time scale applies after that, and a paused platform stops time.
// Keeps a 64-frame history with its average and the total game time. The
// engine's one clock lives for the whole process and survives restarts
// (GameEngine::GetFrameTimer). Main thread only; Update allocates nothing.
class FrameTimer {
public:
    static constexpr int kHistorySize = 64;
    static constexpr float kMaxDelta = 0.2f;
    static constexpr float kStallDelta = 5.0f;
    static constexpr float kMaxTimeScale = 10.0f;

    // Statistics of the script collector; nothing in the engine adds to them.
    struct CollectorStats {
        int mCalls = 0;
        int mObjectsFreed = 0;
        float mAverageFreed = 0.0f;
        float mAverageTime = 0.0f;
        float mTotalTime = 0.0f;
    };

    // Takes the millisecond stamp: the next update measures from here.
    void Start();
    void Update();
    void ResetStats() { mCollectorStats = CollectorStats(); }

    // A value above 0 becomes the scale, capped at 10, and makes the next
    // positive frame clear the history; 0 or below changes nothing.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return mTimeScale; }
    // True: the millisecond timer measures frames; false: the CPU time-stamp
    // counter through the process CPU clock.
    void SetUseMillisecondTimer(bool use) { mbUseMillisecondTimer = use; }
    bool GetUseMillisecondTimer() const { return mbUseMillisecondTimer; }

    int GetFrameNumber() const { return mFrameCounter; }
    float GetFrameTime() const { return mDelta; }
    float GetRawFrameTime() const { return mRawDelta; }
    float GetAverageFrameTime() const { return mAverageDelta; }
    float GetTotalTime() const { return mTotalTime; }
    const float* GetHistory() const { return mHistory; }
    const CollectorStats& GetCollectorStats() const { return mCollectorStats; }

private:
    int mFrameCounter = 0;
    float mDelta = 0.0f;
    float mRawDelta = 0.0f;
    float mAverageDelta = 0.0f;
    float mTotalTime = 0.0f;
    float mHistory[kHistorySize] = {};
    bool mbHistoryReset = true;
    float mTimeScale = 1.0f;
    uint32_t mMillisecondStamp = 0;
    uint64_t mTimeStampStamp = 0;
    bool mbUseMillisecondTimer = true;
    CollectorStats mCollectorStats;
};
