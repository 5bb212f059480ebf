#include "localization/voicelines/VoiceLineChore.h"

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/resource/Animation.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "localization/classic/LanguageResource.h"
#include "localization/subtitles/Subtitle.h"
#include "meta/MetaOperations.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/ProceduralSeam.h"

namespace voice_line_chore {

namespace {

// Bits of a chore resource's flags the voice line reads.
constexpr uint32_t kBeginsSequence = 0x100;
constexpr uint32_t kEndsSequence = 0x200;
constexpr uint32_t kNoAnimation = 0x2 | 0x400;
constexpr int32_t kVoicePriority = 10000;

void PlayOnAgent(const HandleBase& handle, ChoreAgentInst& inst)
{
    void* object = handle.GetObject();
    MetaClassDescription* type = handle.GetTypeDescription();
    if (object && type)
        PerformMetaOperation(object, type, nullptr, eMetaOpPlayOnAgent, nullptr, &inst);
}

// The subtitle of a line resource, owned by its controller under a serial
// name; the sequence is the chore's.
Subtitle* NewSubtitle(const ChoreAgentInst& inst, const ChoreResource& resource)
{
    // Made through its description: the controller deletes it that way.
    auto* subtitle = static_cast<Subtitle*>(GetMetaClassDescription<Subtitle>()->New());
    if (resource.mFlags.Test(kBeginsSequence))
        subtitle->mFlags |= Subtitle::eBeginsSequence;
    if (resource.mFlags.Test(kEndsSequence))
        subtitle->mFlags |= Subtitle::eEndsSequence;
    if (const Chore* chore = inst.mpChoreAgent ? inst.mpChoreAgent->GetChore() : nullptr)
        subtitle->mSequenceName = chore->mName;
    return subtitle;
}

void Own(Subtitle* subtitle, PlaybackController& controller)
{
    if (!controller.AddObjDataAnonymous<Subtitle>(subtitle))
        GetMetaClassDescription<Subtitle>()->Delete(subtitle);
}

void SetUpController(PlaybackController& controller)
{
    controller.SetPriority(kVoicePriority);
    controller.mFlags |= PlaybackController::eVoice;
}

// An animation-or-chore key of the agent (parent sets searched).
AnimOrChore AgentKey(Agent& agent, const char* key)
{
    PropertySet* props = agent.GetAgentProps().GetObject();
    const AnimOrChore* value = props ? props->GetKeyValuePtr<AnimOrChore>(Symbol(key), true) : nullptr;
    return value ? *value : AnimOrChore();
}

void PlayAnimOrChore(const AnimOrChore& value, ChoreAgentInst& inst)
{
    if (!value.Load())
        return;
    if (value.mhAnim.GetObject())
        PlayOnAgent(value.mhAnim, inst);
    else
        PlayOnAgent(value.mhChore, inst);
}

} // namespace

MetaOpResult BuildNodeGraph(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* line = static_cast<LanguageRes*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    PlaybackController* controller = inst ? inst->mpCurrentController.get() : nullptr;
    ChoreResource* resource = inst ? inst->mpCurrentResource : nullptr;
    if (!line || !controller || !resource)
        return eMetaOp_NotImplemented;
    SetUpController(*controller);
    Subtitle* subtitle = NewSubtitle(*inst, *resource);
    subtitle->DisplayLanguageRes(Ptr<PlaybackController>(controller), Handle<LanguageRes>(line->GetResourceName()));
    Own(subtitle, *controller);

    const LanguageRes* spoken = line->mIDAlias ? LanguageDB::FindLanguageRes(line->mIDAlias, nullptr, true) : line;
    Agent* agent = inst->mpAgent.get();
    if (!spoken || !agent)
        return eMetaOp_Succeed;
    const bool silent = spoken->mFlags.Test(LanguageRes::eIsSilent);
    if (!(resource->mFlags.mFlags & kNoAnimation)) {
        Handle<Animation> animation = spoken->GetAnimationHandle();
        if (!animation.GetObject()) {
            const AnimOrChore mumble = AgentKey(*agent, "Mumble Mouth Animation");
            if (mumble.Load() && mumble.mhAnim.GetObject())
                animation = mumble.mhAnim;
            else if (mumble.Load())
                PlayOnAgent(mumble.mhChore, *inst);
        }
        if (ProceduralSeam::Get().LipSync2IsEnabled()) {
            if (Animation* lips = animation.GetObject())
                ProceduralSeam::Get().LipSync2AddVoiceLine(*agent, *lips, *controller);
        } else {
            PlayOnAgent(animation, *inst);
            PlayAnimOrChore(AgentKey(*agent, "Phoneme Base Animation"), *inst);
        }
    }
    if (!silent)
        PlayOnAgent(spoken->GetVoiceHandle(true), *inst);
    return eMetaOp_Succeed;
}

MetaOpResult BuildClassic(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* line = static_cast<LanguageResource*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    PlaybackController* controller = inst ? inst->mpCurrentController.get() : nullptr;
    ChoreResource* resource = inst ? inst->mpCurrentResource : nullptr;
    if (!line || !controller || !resource)
        return eMetaOp_NotImplemented;
    SetUpController(*controller);
    const int dlgInstance = DialogSeam::Get().GetCurrentDialogInstanceId();
    if (dlgInstance != -1)
        DialogSeam::Get().SetControllerDialogInstanceId(*controller, dlgInstance);

    Subtitle* subtitle = NewSubtitle(*inst, *resource);
    subtitle->DisplayLanguageResource(Ptr<PlaybackController>(controller), Handle<LanguageResource>(line->GetName()));
    Own(subtitle, *controller);

    const bool silent = line->mFlags.Test(LanguageResource::eIsSilent);
    if (!silent && !(resource->mFlags.mFlags & kNoAnimation))
        PlayOnAgent(line->GetAnimationHandle(), *inst);
    if (!silent)
        PlayOnAgent(line->GetVoiceSound(), *inst);
    return eMetaOp_Succeed;
}

void Install(MetaClassDescription* classicLine)
{
    static MetaOperationDescription sOperation;
    classicLine->InstallSpecializedOperation(&sOperation, eMetaOpPlayOnAgent, &BuildClassic);
}

void InstallNodeGraph(MetaClassDescription* nodeGraphLine)
{
    static MetaOperationDescription sOperation;
    nodeGraphLine->InstallSpecializedOperation(&sOperation, eMetaOpPlayOnAgent, &BuildNodeGraph);
}

} // namespace voice_line_chore
