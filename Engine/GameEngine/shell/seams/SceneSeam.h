#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "resource/Handle.h"

class Agent;
class MetaClassDescription;
class PropertySet;
class Scene;

// Scenes, agents, their modules and triggers: what the shell and the script
// runtime need of subsystem 7. The stand-in knows no scene and no agent type
// (no script twin is ever an agent).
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

    // ---- agents as script objects see them ----
    // The description of `Agent`; null while no agent type exists.
    virtual MetaClassDescription* GetAgentDescription() { return nullptr; }
    // `Agent::GetAgentProps`: the handle of the agent's property set, empty
    // when it has none.
    virtual Handle<PropertySet> AgentGetAgentProps(Agent*) { return {}; }
    // The agent's `mName`.
    virtual String AgentGetName(Agent*) { return String(); }
};
