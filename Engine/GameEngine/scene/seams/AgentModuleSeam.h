#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/seams/Seam.h"

class Agent;

// The agent modules that libraries above the scenes build: their attach
// operations (each applies the attach rule of AgentModules::HasModule and
// hangs its object on the agent's root node), their schema writers (each
// writes its "module_*.prop" file through AgentModules::WriteModuleProps) and
// the calls agents make into them. A module object takes its first values
// with CallAllCallbacks(object, PropertySet::eWithRunTimeValues), so a key a
// script changed holds again when the agent is made anew. The stand-in knows
// no such module: no agent gets one and no file is written. Main thread only.
class AgentModuleSeam : public Seam<AgentModuleSeam> {
public:
    using Module = Handle<PropertySet>;

    // ---- attach operations, in the order AgentModules::AttachModules calls them ----
    virtual void CameraAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void SkeletonInstanceAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void RenderObject_MeshAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void PathToAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void NavCamAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void RenderObject_TextAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void FootStepsAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void WalkAnimatorAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void StyleAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void LipSyncAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void LipSync2AttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void MoviePlayerAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void RenderObject_ViewportAttachToAgent(const Ptr<Agent>&, const Module&) {}
    virtual void AfterEffectAttachToAgent(const Ptr<Agent>&, const Module&) {}

    // The end of AgentModules::InitializeModuleKeys.
    virtual void LipSync2InstallPrefsCallbacks() {}

    // ---- schema writers, in the order AgentModules::CreateAllModuleProps calls them ----
    virtual void CameraCreateModuleProps() {}
    virtual void RenderObject_MeshCreateModuleProps() {}
    virtual void RenderObject_TextCreateModuleProps() {}
    virtual void CreateDialogChoiceModuleProps() {}
    virtual void CreateDialogModuleProps() {}
    virtual void DlgChoicePresentationCreateModuleProps() {}
    virtual void WalkAnimatorCreateModuleProps() {}
    virtual void PathToCreateModuleProps() {}
    virtual void NavCamCreateModuleProps() {}
    virtual void FootStepsCreateModuleProps() {}
    virtual void CursorCreateModuleProps() {}
    virtual void StyleCreateModuleProps() {}
    virtual void LipSyncCreateModuleProps() {}
    virtual void LipSync2CreateModuleProps() {}
    virtual void MoviePlayerCreateModuleProps() {}
    virtual void AfterEffectCreateModuleProps() {}
    virtual void RenderObject_ViewportCreateModuleProps() {}

    // ---- what agents ask of those modules ----

    // `WalkAnimator::OnAgentPropertyChange` on the walk animator of the
    // agent's root node, when it has one.
    virtual void WalkAnimatorOnAgentPropertyChange(Agent&, bool /*hidden*/) {}
};
