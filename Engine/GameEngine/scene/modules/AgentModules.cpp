#include "scene/modules/AgentModules.h"

#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/Rollover.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "scene/seams/AgentModuleSeam.h"

Handle<PropertySet> AgentModules::shModules[eModuleCount];

const char* AgentModules::GetModuleFileName(Module module)
{
    static const char* const kFileNames[eModuleCount] = {
        "module_scene.prop",     "module_light.prop",         "module_camera.prop",   "module_selectable.prop",
        "module_skeleton.prop",  "module_renderable.prop",    "module_path_to.prop",  "module_nav_cam.prop",
        "module_text.prop",      "module_rollover.prop",      "module_trigger.prop",  "module_dialog.prop",
        "module_footsteps.prop", "module_walk_animator.prop", "module_style.prop",    "module_cursor.prop",
        "module_lipsync.prop",   "module_movieplayer.prop",   "module_viewport.prop", "module_after_effect.prop",
    };
    return module >= 0 && module < eModuleCount ? kFileNames[module] : "";
}

void AgentModules::InitializeModuleKeys()
{
    for (int module = 0; module < eModuleCount; ++module)
        shModules[module] = Handle<PropertySet>(GetModuleFileName(Module(module)));
    AgentModuleSeam::Get().LipSync2InstallPrefsCallbacks();
}

void AgentModules::AttachModules(Ptr<Agent> agent)
{
    using Attach = void (*)(const Ptr<Agent>&, const Handle<PropertySet>&);
    struct Step {
        Attach mAttach;
        Module mModule;
    };
    // The dialog module ("module_dialog.prop") attaches nothing; the two
    // lip-sync modules share one file.
    static const Step kSteps[] = {
        {&Scene::AttachToAgent, eScene},
        {&LightInstance::AttachToAgent, eLight},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().CameraAttachToAgent(a, m); },
         eCamera},
        {&Selectable::AttachToAgent, eSelectable},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().SkeletonInstanceAttachToAgent(a, m);
         },
         eSkeleton},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().RenderObject_MeshAttachToAgent(a, m);
         },
         eRenderable},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().PathToAttachToAgent(a, m); },
         ePathTo},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().NavCamAttachToAgent(a, m); },
         eNavCam},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().RenderObject_TextAttachToAgent(a, m);
         },
         eText},
        {&Rollover::AttachToAgent, eRollover},
        {&Trigger::AttachToAgent, eTrigger},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().FootStepsAttachToAgent(a, m); },
         eFootsteps},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().WalkAnimatorAttachToAgent(a, m);
         },
         eWalkAnimator},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().StyleAttachToAgent(a, m); },
         eStyle},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().LipSyncAttachToAgent(a, m); },
         eLipSync},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) { AgentModuleSeam::Get().LipSync2AttachToAgent(a, m); },
         eLipSync},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().MoviePlayerAttachToAgent(a, m);
         },
         eMoviePlayer},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().RenderObject_ViewportAttachToAgent(a, m);
         },
         eViewport},
        {[](const Ptr<Agent>& a, const Handle<PropertySet>& m) {
             AgentModuleSeam::Get().AfterEffectAttachToAgent(a, m);
         },
         eAfterEffect},
    };
    // A module's construction may end up destroying the agent; the rest is
    // then skipped.
    WeakPointer<Agent> alive(agent.get());
    for (const Step& step : kSteps) {
        if (!alive.get())
            return;
        step.mAttach(agent, shModules[step.mModule]);
    }
}

void AgentModules::ReleaseAll()
{
    for (Handle<PropertySet>& handle : shModules)
        handle.Clear();
}

bool AgentModules::HasModule(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    if (!agent || !module.GetHandleObjectInfo())
        return false;
    PropertySet* props = agent->GetAgentProps().GetObject();
    return props && props->IsMyParent(module, true);
}

bool AgentModules::WriteModuleProps(const char* fileName, PropertySet& props)
{
    FileSysBase* root = gpFileSysBase;
    if (!root)
        return false;
    root->SetFileWritable(fileName, 1);
    const String folder = root->GetLocationPath(FileSysBase::eGameDataLocation) + kModuleFolder;
    if (!root->FindDirectoryByPath(folder))
        root->CreateDirectory(folder);
    bool written = false;
    MetaStream stream;
    if (stream.Open(folder + fileName, MetaStream::eMetaStream_Write)) {
        written = PerformMetaOperation(&props, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                       &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
        written = stream.Close() && written;
    }
    root->SetFileWritable(fileName, 2);
    return written;
}

void AgentModules::CreateAllModuleProps()
{
    PropertySet empty;
    WriteModuleProps(kNullModuleFile, empty);

    AgentModuleSeam& upper = AgentModuleSeam::Get();
    LightInstance::CreateModuleProps();
    upper.CameraCreateModuleProps();
    Selectable::CreateModuleProps();
    upper.RenderObject_MeshCreateModuleProps();
    upper.RenderObject_TextCreateModuleProps();
    Rollover::CreateModuleProps();
    Trigger::CreateModuleProps();
    upper.CreateDialogChoiceModuleProps();
    upper.CreateDialogModuleProps();
    upper.DlgChoicePresentationCreateModuleProps();
    upper.WalkAnimatorCreateModuleProps();
    upper.PathToCreateModuleProps();
    upper.NavCamCreateModuleProps();
    upper.FootStepsCreateModuleProps();
    upper.CursorCreateModuleProps();
    upper.StyleCreateModuleProps();
    upper.LipSyncCreateModuleProps();
    upper.LipSync2CreateModuleProps();
    upper.MoviePlayerCreateModuleProps();
    upper.AfterEffectCreateModuleProps();
    upper.RenderObject_ViewportCreateModuleProps();
}
