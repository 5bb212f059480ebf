// The procedural animation library's part of the composition root
// (Install/EngineInstall.h): the walk animator's and the footsteps'
// descriptions and agent-module rows (attach operation and schema writer);
// the walk animator's frame update, its visibility change and what the path
// mover asks of it, all through the shell's ProceduralSeam (footsteps update
// in the periodic pass); the look-at and eye chore resources' types; the text
// forms of the phoneme key; the phoneme tables ("ptable", their handle keyed,
// mixed and computed like the other resource handles) and the lip-sync
// module with its row (a periodic object: its frame update is its own), and
// LipSync 2.0 with its row and the preference callbacks of its switch; the
// idle slot types, the idle manager and the idle groups the dialogs reach
// through DlgProceduralSeam; the IK chore resources' types and the solver
// skeleton instances make through AnimationProceduralSeam.
#include "animation/seams/AnimationProceduralSeam.h"
#include "animvalues/PhonemeKeyText.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DCArray.h"
#include "core/seams/LibraryInstall.h"
#include "dlg/seams/DlgProceduralSeam.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "procedural/footsteps/FootSteps.h"
#include "procedural/idles/IdleGroup.h"
#include "procedural/idles/IdleInstance.h"
#include "procedural/idles/IdleManager.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "procedural/ik/IKAnimatedValue.h"
#include "procedural/ik/IKSkeleton_DLS.h"
#include "procedural/ik/InverseKinematics.h"
#include "procedural/ik/InverseKinematicsAttach.h"
#include "procedural/lipsync/LipSync.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "procedural/lipsync2/LipSync2.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "procedural/lookat/ProceduralEyes.h"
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
    void LipSync2InstallPrefsCallbacks() override { LipSync2::InstallPrefsCallbacks(); }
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

class ProceduralIK : public AnimationProceduralSeam {
public:
    IKSkeleton* CreateIKSkeleton() override { return new IKSkeleton_DLS; }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachFootsteps, AgentModules::eSchemaFootsteps, &FootSteps::AttachToAgent,
     &FootSteps::CreateModuleProps},
    {AgentModules::eAttachWalkAnimator, AgentModules::eSchemaWalkAnimator, &WalkAnimator::AttachToAgent,
     &WalkAnimator::CreateModuleProps},
    {AgentModules::eAttachLipSync, AgentModules::eSchemaLipSync, &LipSync::AttachToAgent, &LipSync::CreateModuleProps},
    {AgentModules::eAttachLipSync2, AgentModules::eSchemaLipSync2, &LipSync2::AttachToAgent,
     &LipSync2::CreateModuleProps},
};

LibraryInstall sInstalled;
IdleManager* spIdleManager = nullptr;

} // namespace

void RegisterProceduralTypes()
{
    GetMetaClassDescription<WalkAnimator>();
    GetMetaClassDescription<FootSteps>();
    GetMetaClassDescription<FootStepMonitor>();
    InstallPhonemeKeyTextOperations();
    GetMetaClassDescription<PhonemeTable::PhonemeEntry>();
    GetMetaClassDescription<PhonemeTable::EntryMap>();
    // The map of older table files, keyed by text; kept for their type lookup.
    GetMetaClassDescription<Map<String, PhonemeTable::PhonemeEntry>>();
    GetMetaClassDescription<PhonemeTable>();
    GetMetaClassDescription<Handle<PhonemeTable>>();
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<PhonemeTable>(),
                                                          AnimatedValueRow<Handle<PhonemeTable>>()};
    RegisterAnimatedValueRows(kValueRows);
    GetMetaClassDescription<DCArray<KeyframedValue<Handle<PhonemeTable>>::Sample>>();
    GetMetaClassDescription<LipSync>();
    GetMetaClassDescription<LipSync2>();
    GetMetaClassDescription<Procedural_LookAt_Value>();
    GetMetaClassDescription<Procedural_LookAt::Constraint>();
    GetMetaClassDescription<DCArray<Procedural_LookAt::Constraint>>();
    GetMetaClassDescription<Procedural_LookAt>();
    GetMetaClassDescription<Procedural_Eyes_Value>();
    GetMetaClassDescription<ProceduralEyes>();
    GetMetaClassDescription<IdleTransitionSettings>();
    GetMetaClassDescription<IdleSlotDefaults>();
    GetMetaClassDescription<IKAnimatedValue>();
    GetMetaClassDescription<InverseKinematicsBase>();
    GetMetaClassDescription<InverseKinematics>();
    GetMetaClassDescription<InverseKinematicsAttach>();
}

void InstallProcedural()
{
    static Procedural sProcedural;
    static ProceduralIdles sIdles;
    static ProceduralIK sIK;
    sInstalled.Install(sProcedural, sIdles, sIK);
    // A script's choice of walk priorities lasts for this install only.
    sInstalled.OnUninstall([found = WalkAnimator::GetPriorities()] { WalkAnimator::RestorePriorities(found); });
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
