#pragma once

#include "shell/seams/Seam.h"

class Agent;
class Scene;

// Scenes, agents, their modules and triggers.
class SceneSeam : public Seam<SceneSeam> {
public:
    // Carries out the scene requests of scripts: opens, adds, removals.
    virtual void ProcessPendingOpens() {}
    virtual void RemoveAll() {}
    // The frame render: every scene not hidden prepares its render objects
    // (list order); after the present every scene, hidden ones too, ends its
    // frame and clears its render lists.
    virtual void PrepareToRenderVisibleScenes() {}
    virtual void EndFrameAllScenes() {}
    virtual void AgentSetupPendingAgents() {}
    virtual void TriggerUpdateAll() {}
    virtual void AgentModulesInitializeModuleKeys() {}
    virtual void AgentModulesReleaseAll() {}

    // Picking at a client-area position: the agent of the selectable hit
    // (the highest scene priority, then the nearest), or null; a null scene
    // filter takes every scene.
    virtual Agent* SelectablePick(int /*x*/, int /*y*/, bool /*onlyGameSelectable*/, Scene* /*filter*/)
    {
        return nullptr;
    }
    // The hit test of the agent's selectable (the first in the global list
    // whose agent it is) at a client-area position; false without one.
    virtual bool SelectableHitTest(Agent* /*agent*/, int /*x*/, int /*y*/) { return false; }
};
