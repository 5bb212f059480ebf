#pragma once

#include "core/seams/Seam.h"

class Agent;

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
};
