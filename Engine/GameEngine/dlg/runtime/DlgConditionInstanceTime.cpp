/*
 * Measures how long a time condition has been active, scaled by the bottom scene's time scale.
 * Each Evaluate adds the time since mLastTick to mElapsed, so SetActive and Resume must move that
 * tick forward to leave out idle time.
 */
#include "dlg/runtime/DlgConditionInstanceTime.h"

#include "core/time/ClockSources.h"
#include "dlg/conditions/DlgCondition.h"
#include "scene/Scene.h"
#include "shell/clock/CpuClock.h"

namespace {

uint64_t Now()
{
    return ClockSources::Get().ReadTimeStamp();
}

} // namespace

DlgConditionInstanceTime::DlgConditionInstanceTime(WeakPointer<DlgCondition> condition)
    : DlgConditionInstance(std::move(condition)), mTime(mCondition), mLastTick(Now())
{
    // Counting waits for SetActive(true), which also restarts it from zero.
    mbActive = false;
}

void DlgConditionInstanceTime::SetActive(bool active)
{
    mbActive = active;
    if (active) {
        mLastTick = Now();
        mElapsed = 0.0f;
    }
}

bool DlgConditionInstanceTime::Evaluate(const Ptr<DlgContext>&)
{
    DlgConditionTime* condition = mTime.Get(mCondition);
    if (!mbActive || mbPaused || !condition || condition->mDurationClass == DlgConditionTime::eIndefinitely)
        return false;
    const uint64_t now = Now();
    double dt = static_cast<double>(now - mLastTick) * CpuClock::GetInstance().GetSecondsPerTick();
    mLastTick = now;
    if (const Ptr<Scene> bottom = Scene::GetBottomScene())
        dt *= bottom->GetTimeScale();
    // One real second at time scale 0.5 adds 0.5.
    mElapsed += static_cast<float>(dt);
    return mElapsed >= condition->mSeconds;
}

void DlgConditionInstanceTime::Pause()
{
    // Must run before mbPaused is set, or Evaluate would return early and lose the time since the
    // last tick.
    Evaluate(Ptr<DlgContext>());
    mbPaused = true;
}

void DlgConditionInstanceTime::Resume()
{
    mbPaused = false;
    mLastTick = Now();
}
