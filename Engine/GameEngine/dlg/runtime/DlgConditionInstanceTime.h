#pragma once

#include <cstdint>

#include "dlg/runtime/DlgConditionInstance.h"

// Met once its condition's seconds have passed while it was active and not
// paused, on the CPU clock scaled by the bottom scene's time scale. Time is
// taken into account only when the condition is evaluated.
class DlgConditionInstanceTime : public DlgConditionInstance {
public:
    explicit DlgConditionInstanceTime(WeakPointer<DlgCondition> condition);

    bool Evaluate(const Ptr<DlgContext>& context) override;
    // Activating restarts the timer.
    void SetActive(bool active) override;
    void Pause() override;
    void Resume() override;

    float GetElapsed() const { return mElapsed; }
    bool IsPaused() const { return mbPaused; }

private:
    DlgConditionOfKind<DlgConditionTime> mTime;
    uint64_t mLastTick;
    float mElapsed = 0.0f;
    bool mbPaused = false;
};
