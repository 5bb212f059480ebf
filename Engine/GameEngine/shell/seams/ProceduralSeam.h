#pragma once

#include "core/seams/Seam.h"
#include "core/text/Symbol.h"
#include "resource/Handle.h"

class Agent;
class Chore;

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

    // What asking the idle manager for an idle came to.
    enum IdleResult : int { eNoIdleGroup, eNoIdleInstance, eIdleSet };
    // The idle manager's group of that name (made when absent), its idle
    // instance of the slot (made when absent), and SetIdle on it with the
    // transition style and time (-1: the idle system's default). The
    // stand-in finds no group.
    virtual IdleResult IdleManagerSetIdle(Symbol /*group*/, int /*slot*/, const Handle<Chore>& /*idle*/, int /*style*/,
                                          float /*time*/)
    {
        return eNoIdleGroup;
    }
};
