#pragma once

#include "core/object/FunctionBase.h"
#include "core/seams/Seam.h"

#include <cstdint>

class Agent;
class Animation;

// Procedural animation and lip sync (walk animators, footsteps, lip syncs):
// what the shell and the scenes need of them. The stand-in animates nothing.
class ProceduralSeam : public Seam<ProceduralSeam> {
public:
    // Seconds.
    virtual void WalkAnimatorUpdateAllAgents(float /*delta*/) {}
    // `WalkAnimator::OnAgentPropertyChange` on the walk animator of the
    // agent's root node, when it has one.
    virtual void WalkAnimatorOnAgentPropertyChange(Agent&, bool /*hidden*/) {}
    // The preference callback of the second lip-sync module, installed at the
    // end of AgentModules::InitializeModuleKeys.
    virtual void LipSync2InstallPrefsCallbacks() {}

    // What a path mover needs of its agent's walk animator. Whether the agent
    // has one; its forward (walk) animation, null without one.
    virtual bool WalkAnimatorExists(Agent&) { return false; }
    virtual Animation* WalkAnimatorGetForwardAnimation(Agent&) { return nullptr; }
    // Appends a callback that receives each new forward animation (a
    // Ptr<Animation> value); the walk animator owns it from then on. Without
    // a walk animator it is deleted.
    virtual void WalkAnimatorAddForwardAnimationCallback(Agent&, FunctionBase* callback) { delete callback; }
    // Takes the callbacks bound to `target` off the agent's walk animator.
    virtual void WalkAnimatorRemoveForwardAnimationCallbacks(Agent&, const void* /*target*/) {}
    // Tells the walk animator a path mover samples its forward speed.
    virtual void WalkAnimatorSetPathMoving(Agent&, bool /*moving*/) {}
    // The walk animator's "Turn Dampen"; 12.5 without one.
    virtual float WalkAnimatorGetTurnRate(Agent&) { return kDefaultTurnRate; }
    // The walk animators' global forward priority (the path-mover controller's).
    virtual int32_t WalkAnimatorGetForwardPriority() { return kDefaultForwardPriority; }
    // A playing chore has placed the agent: its walk animator takes the jump
    // for standing, not walking.
    virtual void WalkAnimatorMarkDirty(Agent&) {}

    static constexpr float kDefaultTurnRate = 12.5f;
    static constexpr int32_t kDefaultForwardPriority = -599;
};
