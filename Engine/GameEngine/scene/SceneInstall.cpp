// The scenes' part of the composition root (Install/EngineInstall.h): their
// types (with the light types stored scenes hold as keys), the steps the
// shell's frame takes through SceneSeam (requests, pending agent set-up,
// rendering, removal of every scene, the module registry's start-up and
// shutdown, picking), the agent type as the script runtime sees it, and the
// rows of the agent modules this library builds.
#include "core/seams/LibraryInstall.h"
#include "meta/ContainerDescriptions.h"
#include "resource/HandleLock.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/Rollover.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"
#include "scene/requests/AddSceneInfoDescription.h"
#include "scene/Scene.h"
#include "scene/SceneDescriptions.h"
#include "shell/seams/SceneSeam.h"

namespace {

// Stateless adapter between the shell's frame and the scene library. The overrides forward to
// static functions or to the object passed in, and they turn a null agent or an empty pick into a
// plain result (null, false, an empty handle or an empty string), so the shell need not test
// first.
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
        // The successor is read before the call, so the walk keeps its place if this scene leaves
        // the list meanwhile.
        for (Scene* scene = Scene::GetSceneList().GetHead(); scene;) {
            Scene* next = Scene::SceneList::Next(scene);
            // Hidden scenes are skipped here, but EndFrameAllScenes below still ends the frame for
            // them.
            if (!scene->IsHidden())
                scene->PrepareToRender();
            scene = next;
        }
    }
    void EndFrameAllScenes() override
    {
        for (Scene* scene = Scene::GetSceneList().GetHead(); scene;) {
            Scene* next = Scene::SceneList::Next(scene);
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
        // An agent without a Selectable counts as not hit, the same as a null agent.
        Selectable* selectable = agent ? Selectable::FindForAgent(agent) : nullptr;
        return selectable && selectable->HitTest(x, y);
    }
    MetaClassDescription* GetAgentDescription() override { return GetMetaClassDescription<Agent>(); }
    Handle<PropertySet> AgentGetAgentProps(Agent* agent) override
    {
        return agent ? agent->GetAgentProps() : Handle<PropertySet>();
    }
    String AgentGetName(Agent* agent) override { return agent ? agent->GetName() : String(); }
};

// A row gives the module's key, its property schema, the function that attaches it to an agent and
// the one that creates its properties. The scene row has no schema, so its last entry is null.
const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachScene, AgentModules::eSchemaNone, &Scene::AttachToAgent, nullptr},
    {AgentModules::eAttachLight, AgentModules::eSchemaLight, &LightInstance::AttachToAgent,
     &LightInstance::CreateModuleProps},
    {AgentModules::eAttachSelectable, AgentModules::eSchemaSelectable, &Selectable::AttachToAgent,
     &Selectable::CreateModuleProps},
    {AgentModules::eAttachRollover, AgentModules::eSchemaRollover, &Rollover::AttachToAgent,
     &Rollover::CreateModuleProps},
    {AgentModules::eAttachTrigger, AgentModules::eSchemaTrigger, &Trigger::AttachToAgent, &Trigger::CreateModuleProps},
};

LibraryInstall sInstalled;

} // namespace

void RegisterSceneTypes()
{
    // The returned descriptions are dropped: the calls are made for their effect of setting the
    // types up.
    GetMetaClassDescription<Scene>();
    GetMetaClassDescription<Scene::AgentInfo>();
    GetMetaClassDescription<Scene::AgentInfoList>();
    GetMetaClassDescription<Handle<Scene>>();
    GetMetaClassDescription<HandleLock<Scene>>();
    GetMetaClassDescription<DCArray<Handle<Scene>>>();
    GetMetaClassDescription<DCArray<HandleLock<Scene>>>();
    // Stored scenes and property sets hold light types as keys.
    GetMetaClassDescription<LightType>();
    GetMetaClassDescription<Scene::AddSceneInfo>();
}

void InstallScene()
{
    // A function static outlives this call, so the reference handed to sInstalled stays valid
    // until the program ends.
    static Scenes sScenes;
    sInstalled.Install(sScenes);
    // The module rows go through the same sInstalled as the seam, the one object that
    // UninstallScene acts on.
    AgentModules::Register(sInstalled, kModules);
}

void UninstallScene()
{
    sInstalled.Uninstall();
}
