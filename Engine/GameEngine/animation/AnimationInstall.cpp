// The animation library's part of the composition root
// (Install/EngineInstall.h): the playback controllers behind AnimationSeam
// (the frame update, ending and deleting them, the flags the shell and the
// scenes set, the controllers script threads wait on and text reveals read),
// their type description, and the unit weights; the typed mixers on the
// value types that can be mixed (operation 7), the handle mixers, the
// operations of script enumerations, and the mixers mesh objects animate
// textures and vertices with (MeshAnimationSeam); the agents' skeleton
// instances: the skeleton module's row, their bones for agents (AnimationSeam)
// and skinning (MeshAnimationSeam); the ".anm" resource and its handle's
// mixer; the agents' animation managers, updated once a frame
// (AnimationSeam); the chore types and `AnimOrChore`, which scripts read and
// write through AnimationSeam; playing chores (`ChoreInstUpdateAll`).
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/ChoreTypes.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/meshes/MeshAnimationMixers.h"
#include "animation/mixing/AnimationMixerRegistration.h"
#include "animation/mixing/HandleMixers.h"
#include "animation/mixing/ScriptEnumOperations.h"
#include "animation/mixing/VertexMixers.h"
#include "animation/playback/ChoreInst.h"
#include "animation/resource/Animation.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/UnitWeights.h"
#include "resource/HandleLock.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/modules/AgentModules.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"

namespace {

class AnimationPlayback : public AnimationSeam {
public:
    void UpdateAll(float delta, float rawDelta) override { PlaybackController::UpdateAll(delta, rawDelta); }
    void EndAll() override { PlaybackController::EndAll(); }
    void DeleteUnreferenced() override { PlaybackController::DeleteUnreferenced(); }
    void SetFlagOnRootControllers(uint32_t flag) override
    {
        for (PlaybackController* c = PlaybackController::GetFirst(); c; c = PlaybackController::GetNext(c))
            c->GetRootController()->mFlags |= flag;
    }
    void ResetUnitWeights() override { ::ResetUnitWeights(); }
    void ChoreInstUpdateAll() override { ChoreInst::UpdateAll(); }
    void AnimationManagerUpdateAll(int mode) override { AnimationManager::UpdateAll(static_cast<uint32_t>(mode)); }

    MetaClassDescription* GetPlaybackControllerDescription() override
    {
        return GetMetaClassDescription<PlaybackController>();
    }
    void PlaybackControllerModifyRefCount(PlaybackController* controller, int delta) override
    {
        controller->ModifyRefCount(delta);
    }
    void PlaybackControllerAddEndCallback(PlaybackController* controller, FunctionBase* callback) override
    {
        controller->mEndCallbacks.Add(callback);
    }
    void PlaybackControllerRemoveEndCallback(PlaybackController* controller, const FunctionBase& callback) override
    {
        Callbacks& callbacks = controller->mEndCallbacks;
        for (FunctionBase* c = callbacks.GetHead(); c; c = Callbacks::Next(c)) {
            if (c->IsEqual(&callback)) {
                callbacks.Delete(c);
                return;
            }
        }
    }
    float PlaybackControllerGetLength(PlaybackController* controller) override { return controller->GetLength(); }
    float PlaybackControllerGetTime(PlaybackController* controller) override { return controller->GetTime(); }
    PlaybackController* PlaybackControllerGetRoot(PlaybackController* controller) override
    {
        return controller->GetRootController().get();
    }
    void PlaybackControllerSetTime(PlaybackController* controller, float time) override { controller->SetTime(time); }
    void PlaybackControllerSetFlags(PlaybackController* controller, uint32_t flags) override
    {
        controller->mFlags |= flags;
    }
    void PlaybackControllerSetFlagsOfScene(Scene& scene, uint32_t flags) override
    {
        for (PlaybackController* c = PlaybackController::GetFirst(); c; c = PlaybackController::GetNext(c))
            if (c->GetScene() == &scene)
                c->mFlags |= flags;
    }

    void* CreateHandleMixer(MetaClassDescription* handleType) override
    {
        return static_cast<AnimationValueInterfaceBase*>(::CreateHandleMixer(handleType));
    }

    MetaClassDescription* GetAnimOrChoreDescription() override { return GetMetaClassDescription<AnimOrChore>(); }
    HandleObjectInfo* AnimOrChoreGetRecord(void* value) override
    {
        const auto* pair = static_cast<const AnimOrChore*>(value);
        if (pair->mhChore.GetObject())
            return pair->mhChore.GetHandleObjectInfo();
        if (pair->mhAnim.GetObject())
            return pair->mhAnim.GetHandleObjectInfo();
        return nullptr;
    }
    bool AnimOrChoreSetFromRecord(void* value, HandleObjectInfo* record) override
    {
        auto* pair = static_cast<AnimOrChore*>(value);
        if (!record)
            return false;
        if (record->mpObjectDescription == GetMetaClassDescription<Animation>())
            pair->SetAnimation(Handle<Animation>(record));
        else if (record->mpObjectDescription == GetMetaClassDescription<Chore>())
            pair->SetChore(Handle<Chore>(record));
        else
            return false;
        return true;
    }

    bool SkeletonInstanceFindNodeData(Agent& agent, Symbol name, Bone& out) override
    {
        SkeletonInstance* instance = SkeletonInstance::Find(agent);
        SklNodeData* bone = instance ? instance->FindNodeData(name) : nullptr;
        if (!bone)
            return false;
        out.mpNode = bone->mpNode.get();
        out.mSkeletonTransform = bone->mRest;
        return true;
    }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachSkeleton, AgentModules::eSchemaNone, &SkeletonInstance::AttachToAgent, nullptr},
};

LibraryInstall sInstalled;

} // namespace

void RegisterAnimationTypes()
{
    GetMetaClassDescription<PlaybackController>();
    // The resource types of this library join the handle mixers' rows.
    static constexpr AnimatedValueTypeRow kRows[] = {HandleMixerRow<Animation>()};
    RegisterAnimatedValueRows(kRows);
    GetMetaClassDescription<HandleLock<Animation>>();
    RegisterAnimationMixerOperations();
    RegisterVertexMixerOperations();
    GetMetaClassDescription<SklNodeData>();
    GetMetaClassDescription<DCArray<SklNodeData>>();
    GetMetaClassDescription<SkeletonInstance>();
    GetMetaClassDescription<AnimationManager>();
    GetMetaClassDescription<Set<Ptr<Animation>>>();
    RegisterChoreTypes();
}

void InstallAnimation()
{
    static AnimationPlayback sPlayback;
    static MeshAnimationMixers sMeshMixers;
    sInstalled.Install(sPlayback, sMeshMixers);
    AgentModules::Register(sInstalled, kModules);
}

void UninstallAnimation()
{
    Chore::ClearAgentRemapTable();
    sInstalled.Uninstall();
}
