#pragma once

#include "shell/seams/Seam.h"

// Scenes, agents, their modules and triggers.
class SceneSeam : public Seam<SceneSeam> {
public:
    // Carries out the scene requests of scripts: opens, adds, removals.
    virtual void ProcessPendingOpens() {}
    virtual void RemoveAll() {}
    virtual void AgentSetupPendingAgents() {}
    virtual void TriggerUpdateAll() {}
    virtual void AgentModulesInitializeModuleKeys() {}
    virtual void AgentModulesReleaseAll() {}
};
