#include "localization/voicelines/VoiceLineChore.h"

#include "acting/guides/StyleGuide.h"
#include "acting/maps/ActorAgentMapper.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "acting/palettes/ActingPaletteGroup.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/keyframes/KeyframedValueInterface.h"
#include "dialog/run/DialogRunLinks.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/manager/DlgManager.h"
#include "localization/classic/LanguageResource.h"
#include "localization/subtitles/Subtitle.h"
#include "meta/MetaOperations.h"
#include "procedural/lipsync2/LipSync2.h"
#include "propertyset/PropertySet.h"
#include "scene/agents/Agent.h"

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

// The keys of a keyframed value whose values are of `type`, or null.
KeyframedValueInterface* KeysOf(const Ptr<AnimationValueInterfaceBase>& value, MetaClassDescription* type)
{
    auto* keys = dynamic_cast<KeyframedValueInterface*>(value.get());
    return keys && keys->GetValueType() == type ? keys : nullptr;
}

// When the line resource starts: its one block's start. False when it has
// not exactly one block, which ends the build.
bool LineStart(const ChoreResource& resource, float& time)
{
    if (resource.mBlocks.GetSize() != 1)
        return false;
    time = resource.mBlocks[0].mStartTime;
    return true;
}

// The mumble a line without its own animation plays: the chore agent's
// "Mumble Mouth Animation" key at the line's start, else the agent's key,
// overridden by the mouth of the style guide's palette class that the chore
// agent's "Style Idle" names at that time. False when the build must end
// here (the line resource has not one block, the mumble key has no keys, or
// the style guide cannot be had).
bool ChooseMumble(ChoreAgentInst& inst, const ChoreResource& resource, Agent& agent, AnimOrChore& mumble)
{
    const ChoreAgent* choreAgent = inst.mpChoreAgent.get();
    const Ptr<ChoreResource> agentResource = choreAgent ? choreAgent->GetFirstResourceNamed() : Ptr<ChoreResource>();
    Animation* control = agentResource ? &agentResource->GetControlAnimation() : nullptr;
    float start = 0.0f;
    if (const Ptr<AnimationValueInterfaceBase> value =
            control ? control->FindValue(Symbol("Mumble Mouth Animation")) : Ptr<AnimationValueInterfaceBase>()) {
        if (!LineStart(resource, start))
            return false;
        KeyframedValueInterface* keys = KeysOf(value, GetMetaClassDescription<AnimOrChore>());
        const int count = keys ? keys->GetNumSamples() : 0;
        if (count == 0)
            return false;
        int after = 0;
        while (after < count && !(keys->GetSample(after)->mTime > start))
            ++after;
        if (const auto* key = static_cast<const AnimOrChore*>(keys->GetSampleValue(after > 0 ? after - 1 : 0)))
            mumble = *key;
        return true;
    }
    mumble = AgentKey(agent, "Mumble Mouth Animation");
    const Ptr<AnimationValueInterfaceBase> idle =
        control ? control->FindValue(Symbol("Style Idle")) : Ptr<AnimationValueInterfaceBase>();
    if (!idle)
        return true;
    if (!LineStart(resource, start))
        return false;
    const StyleGuide* guide =
        choreAgent ? ActorAgentMapper::GetActorStyleGuide(choreAgent->mAABinding.mActorName).GetObject() : nullptr;
    if (!guide)
        return false;
    KeyframedValueInterface* keys = KeysOf(idle, GetMetaClassDescription<String>());
    const int at = keys ? keys->FindSampleAtTime(start) : -1;
    const auto* className = at >= 0 ? static_cast<const String*>(keys->GetSampleValue(at)) : nullptr;
    const ActingPaletteClass* paletteClass = className ? guide->FindPaletteClass(*className) : nullptr;
    const ActingPaletteGroup* group = paletteClass ? paletteClass->GetDefaultPaletteGroup() : nullptr;
    if (group && group->mMumbleMouth.Load())
        mumble = group->mMumbleMouth;
    return true;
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
    if (const DlgManager* manager = DlgManager::Get(); manager && manager->mSpeakingContextID != -1)
        DialogRunLinks::Get().SetControllerDialogInstanceId(*controller, manager->mSpeakingContextID);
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
            AnimOrChore mumble;
            if (!ChooseMumble(*inst, *resource, *agent, mumble))
                return eMetaOp_Succeed;
            if (mumble.Load() && mumble.mhAnim.GetObject())
                animation = mumble.mhAnim;
            else if (mumble.Load())
                PlayOnAgent(mumble.mhChore, *inst);
        }
        if (LipSync2::IsEnabled()) {
            if (Animation* lips = animation.GetObject())
                LipSync2::AddVoiceLineToAgent(*agent, Handle<Animation>(lips->GetHandleObjectInfo()),
                                              Ptr<PlaybackController>(controller));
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
    // Only a line of the chore a classic run is making now is that run's;
    // one the game plays itself while a dialog runs belongs to no run.
    const int dlgInstance = DialogRunLinks::Get().GetChorePlayingDialogInstanceId();
    if (dlgInstance != -1)
        DialogRunLinks::Get().SetControllerDialogInstanceId(*controller, dlgInstance);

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
