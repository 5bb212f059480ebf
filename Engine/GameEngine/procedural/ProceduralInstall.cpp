// The procedural animation library's part of the composition root
// (Install/EngineInstall.h): the walk animator's description and its
// agent-module row (attach operation and schema writer), its frame update,
// its visibility change and what the path mover asks of it, all through the
// shell's ProceduralSeam; the idle slot types, the idle manager and the idle
// groups the dialogs reach through DlgProceduralSeam.
#include "core/seams/LibraryInstall.h"
#include "dlg/seams/DlgProceduralSeam.h"
#include "Install/EngineInstall.h"
#include "procedural/idles/IdleGroup.h"
#include "procedural/idles/IdleInstance.h"
#include "procedural/idles/IdleManager.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "procedural/walk/WalkAnimator.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModuleEntry.h"
#include "shell/seams/ProceduralSeam.h"

namespace {

class Procedural : public ProceduralSeam {
public:
    void WalkAnimatorUpdateAllAgents(float delta) override { WalkAnimator::UpdateAll(delta); }
    void WalkAnimatorOnAgentPropertyChange(Agent& agent, bool hidden) override
    {
        if (WalkAnimator* animator = WalkAnimator::Find(agent))
            animator->OnAgentHiddenChanged(hidden);
    }
    bool WalkAnimatorExists(Agent& agent) override { return WalkAnimator::Find(agent) != nullptr; }
    Animation* WalkAnimatorGetForwardAnimation(Agent& agent) override
    {
        const WalkAnimator* animator = WalkAnimator::Find(agent);
        return animator ? animator->GetForwardAnimation().get() : nullptr;
    }
    void WalkAnimatorAddForwardAnimationCallback(Agent& agent, FunctionBase* callback) override
    {
        if (WalkAnimator* animator = WalkAnimator::Find(agent))
            animator->mForwardAnimCallbacks.Add(callback);
        else
            delete callback;
    }
    void WalkAnimatorRemoveForwardAnimationCallbacks(Agent& agent, const void* target) override
    {
        WalkAnimator* animator = WalkAnimator::Find(agent);
        if (!animator)
            return;
        Callbacks& callbacks = animator->mForwardAnimCallbacks;
        for (FunctionBase* callback = callbacks.GetHead(); callback;) {
            FunctionBase* next = Callbacks::Next(callback);
            if (callback->GetTarget() == target)
                callbacks.Delete(callback);
            callback = next;
        }
    }
    void WalkAnimatorSetPathMoving(Agent& agent, bool moving) override
    {
        if (WalkAnimator* animator = WalkAnimator::Find(agent))
            animator->SetPathMoving(moving);
    }
    float WalkAnimatorGetTurnRate(Agent& agent) override
    {
        const WalkAnimator* animator = WalkAnimator::Find(agent);
        return animator ? animator->mTurnDampen : kDefaultTurnRate;
    }
    int32_t WalkAnimatorGetForwardPriority() override { return WalkAnimator::GetPriorities().mForward; }
    void WalkAnimatorMarkDirty(Agent& agent) override
    {
        if (WalkAnimator* animator = WalkAnimator::Find(agent))
            animator->MarkDirty();
    }
};

class ProceduralIdles : public DlgProceduralSeam {
public:
    IdleResult IdleManagerSetIdle(Symbol group, int slot, const Handle<Chore>& idle, int style, float time) override
    {
        IdleManager* manager = IdleManager::Get();
        IdleGroup* idles = manager ? manager->GetGroup(group, true) : nullptr;
        if (!idles)
            return eNoIdleGroup;
        IdleInstance* instance = idles->GetInstance(slot, true);
        if (!instance)
            return eNoIdleInstance;
        instance->SetIdle(idle, style, time);
        return eIdleSet;
    }
    void IdleManagerFadeOutGroup(Symbol group) override
    {
        IdleManager* manager = IdleManager::Get();
        if (IdleGroup* idles = manager ? manager->FindGroup(group) : nullptr)
            idles->FadeOutAll(IdleTransitionSettings::eDefault, IdleTransitionSettings::kUnsetTime);
    }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachWalkAnimator, AgentModules::eSchemaWalkAnimator, &WalkAnimator::AttachToAgent,
     &WalkAnimator::CreateModuleProps},
};

LibraryInstall sInstalled;
IdleManager* spIdleManager = nullptr;

} // namespace

void RegisterProceduralTypes()
{
    GetMetaClassDescription<WalkAnimator>();
    GetMetaClassDescription<IdleTransitionSettings>();
    GetMetaClassDescription<IdleSlotDefaults>();
}

void InstallProcedural()
{
    static Procedural sProcedural;
    static ProceduralIdles sIdles;
    sInstalled.Install(sProcedural, sIdles);
    if (!spIdleManager) {
        spIdleManager = new IdleManager();
        sInstalled.OnUninstall([] {
            delete spIdleManager;
            spIdleManager = nullptr;
        });
    }
    AgentModules::Register(sInstalled, kModules);
}

void UninstallProcedural()
{
    sInstalled.Uninstall();
}
