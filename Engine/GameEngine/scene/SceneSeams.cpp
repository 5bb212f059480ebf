/*
 * Connects the shell and the script runtime to scenes, agents and their modules through two
 * adapter objects. The adapters hold no data: they forward to static functions, walk the global
 * scene list, or turn a missing agent into an empty answer. InstallSceneSeams has to run before
 * either side calls through its seam.
 */
#include "scene/SceneSeams.h"

#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "script/seams/ScriptAgentSeam.h"
#include "shell/seams/SceneSeam.h"

namespace {

class Scenes : public SceneSeam {
public:
    void ProcessPendingOpens() override { Scene::ProcessPendingOpens(); }
    void RemoveAll() override { Scene::RemoveAll(); }
    void AgentSetupPendingAgents() override { Agent::SetupPendingAgents(); }
    void AgentModulesInitializeModuleKeys() override { AgentModules::InitializeModuleKeys(); }
    void AgentModulesReleaseAll() override { AgentModules::ReleaseAll(); }
    void TriggerUpdateAll() override { Trigger::UpdateAll(); }
    void PrepareToRenderVisibleScenes() override
    {
        for (Scene* scene = gSceneList.GetHead(); scene;) {
            // The next scene is read before the call, so the walk survives this scene leaving the
            // list during it.
            Scene* next = Scene::SceneList::Next(scene);
            if (!scene->IsHidden())
                scene->PrepareToRender();
            scene = next;
        }
    }
    void EndFrameAllScenes() override
    {
        for (Scene* scene = gSceneList.GetHead(); scene;) {
            Scene* next = Scene::SceneList::Next(scene);
            // Hidden scenes are ended too, unlike in the prepare walk.
            scene->EndFrame();
            scene = next;
        }
    }
    Agent* SelectablePick(int x, int y, bool onlyGameSelectable, Scene* filter) override
    {
        Selectable* picked = Selectable::Pick(x, y, onlyGameSelectable, filter);
        return picked ? picked->GetAgent() : nullptr;
    }
    bool SelectableHitTest(Agent* agent, int x, int y) override
    {
        // A null agent, or one with no Selectable, is a miss and not an error.
        Selectable* selectable = agent ? Selectable::FindForAgent(agent) : nullptr;
        return selectable && selectable->HitTest(x, y);
    }
};

class Agents : public ScriptAgentSeam {
public:
    MetaClassDescription* GetAgentDescription() override { return GetMetaClassDescription<Agent>(); }
    Handle<PropertySet> AgentGetAgentProps(Agent* agent) override
    {
        return agent ? agent->GetAgentProps() : Handle<PropertySet>();
    }
    String AgentGetName(Agent* agent) override { return agent ? agent->GetName() : String(); }
};

} // namespace

void InstallSceneSeams()
{
    // Static because the seams are given their addresses, which must stay valid long after this
    // returns.
    static Scenes sScenes;
    static Agents sAgents;
    SceneSeam::Install(&sScenes);
    ScriptAgentSeam::Install(&sAgents);
}
