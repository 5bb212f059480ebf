/*
 * Decides, once per call, whether a watched foot has just landed. CheckStep first turns away
 * frames with no time step or too weak a walk cycle, then feeds the foot's height into a two-state
 * latch, mbDown. The early returns leave the latch untouched, so a lifted foot still counts as
 * lifted when checking resumes.
 */
#include "procedural/footsteps/FootStepMonitor.h"

#include "animation/controllers/PlaybackController.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "procedural/footsteps/FootStepKeys.h"
#include "procedural/walk/WalkAnimator.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

// Below it the walk cycle counts as fading, and feet do not step.
constexpr float kWalkingContribution = 0.9f;

} // namespace

bool FootStepMonitor::CheckStep()
{
    Node* foot = mpFootNode.get();
    Agent* owner = foot ? foot->GetAgent() : nullptr;
    if (!owner)
        return false;
    const FrameTimer& timer = GameEngine::GetFrameTimer();
    const Scene* scene = owner->GetScene();
    const float dt = timer.GetTimeScale() * timer.GetFrameTime() * (scene ? scene->GetTimeScale() : 1.0f);
    // Written as a negated comparison so that a time step that is not a number is turned away too.
    if (!(dt >= 0.000001f))
        return false;

    bool useWalkAnimator = true;
    if (Agent* agent = mpAgent.get())
        if (PropertySet* props = agent->GetAgentProps().GetObject())
            props->GetKeyValue<bool>(footstep_keys::kUseWalkAnimator, useWalkAnimator, 1);
    // An agent without a walk animator is not gated; one whose animator has no forward controller
    // never steps.
    if (useWalkAnimator)
        if (const WalkAnimator* walk = WalkAnimator::Find(*owner)) {
            const PlaybackController* forward = walk->mpForwardController.get();
            if (!forward || forward->mEffectiveContribution < kWalkingContribution)
                return false;
        }

    const Transform world = owner->GetWorldTransform();
    const Vector3 offset = foot->GetWorldTransform().mTrans - world.mTrans;
    // The conjugate undoes the agent's rotation, so y is measured along its own up axis even when
    // it is tilted.
    const float height = world.mRot.Conjugate().Rotate(offset).y;
    // With limits 0.05 and 0.075, heights 0.08, 0.06, 0.04 give a step at 0.04; a further 0.06,
    // 0.04 gives none.
    if (mbDown) {
        if (height > mMaxHeight)
            mbDown = false;
        return false;
    }
    if (height < mMinHeight) {
        mbDown = true;
        return true;
    }
    return false;
}

MetaClassDescription* FootStepMonitor::DescribeMetaClass(MetaClassDescription* d)
{
    d->mLifecycle = &MetaLifecycle<FootStepMonitor>::kTable;
    return d;
}
