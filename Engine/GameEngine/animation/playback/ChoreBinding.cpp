// Binding a chore agent's resources into its instance: one driven
// sub-controller per enabled resource, the control curves, the resource's
// object and control animation played on the agent (the PlayOnAgent
// operation of `Animation`).

#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/manager/AnimationManager.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "core/console/ConsoleBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/CountedMethod1.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"

namespace {

using SubControllerCallback = Method1<PlaybackController, PlaybackController, Ptr<PlaybackController>>;

// The kind sits in the bits of mFlags from kValueKindShift up, so the shift alone yields a number
// that compares directly with the ChoreAgentInst::kKind constants.
int KindOf(const AnimationValueInterfaceBase& value)
{
    return int(value.mFlags >> AnimationValueInterfaceBase::kValueKindShift);
}

} // namespace

// Answers null only when no instance can be made; without a chore agent the instance comes back
// with nothing bound. ChoreInst::AddAgentInst puts the result in its list, from which the
// ChoreInst destructor deletes it.
ChoreAgentInst* Chore::CreateAgentInst(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                                       PlaybackController* controller)
{
    auto* inst = static_cast<ChoreAgentInst*>(GetMetaClassDescription<ChoreAgentInst>()->New());
    if (!inst)
        return nullptr;
    inst->mLength = mLength;
    inst->Init(choreAgent, agent);
    // Has to run before mpChoreAgent is cleared: Chore::MetaOperation_AddToChoreAgentInst reads
    // the agent name through it when a resource is itself a chore.
    if (choreAgent)
        BindAgentResources(*inst, *choreAgent, controller);
    // Bound: what it reads of the chore agent from now on is its own.
    inst->mpChoreAgent = nullptr;
    return inst;
}

// The instance carries the state of the binding: the current resource, its sub-controller and the
// blocking reference are set on it, read by the play operations, and cleared before the next
// resource. The controller may be null; the sub-controllers then have no parent to follow.
void Chore::BindAgentResources(ChoreAgentInst& inst, ChoreAgent& choreAgent, PlaybackController* controller)
{
    static const Symbol kTime("time");
    static const Symbol kContribution("contribution");
    static const Symbol kAdditive("additive");
    static const Symbol kAbsoluteNode("absoluteNode");

    for (int i = 0; i < choreAgent.GetResourceCount(); ++i) {
        const int index = choreAgent.GetResourceIndex(i);
        // The chore may have been edited since the index was stored.
        if (index < 0 || index >= GetResourceCount()) {
            ConsolePrintf(0, nullptr, "%s: Chore agent \"%s\" names resource %d of %d; skipped\n", mName.c_str(),
                          choreAgent.GetAgentName().c_str(), index, GetResourceCount());
            // Only this resource is lost. With 4 resources left in the chore, a stored index of 5
            // is reported and the loop goes on to the next one.
            continue;
        }
        ChoreResource* r = GetResource(index).get();
        if (!r || !r->mbEnabled)
            continue;

        // This hold lasts for one pass of the loop. The callbacks added at the end bind the
        // sub-controller through a Ptr of their own.
        Ptr<PlaybackController> sub(PlaybackController::Create());
        if (!sub)
            continue;
        sub->mFlags |= PlaybackController::eDriven;
        sub->SetParent(controller);
        sub->SetName(Symbol(r->mResName));
        if (r->mFlags.mFlags & ChoreResource::eResourceMusic)
            sub->mFlags |= PlaybackController::eMusic;
        sub->SetLength(r->mResLength);
        sub->SetPriority(r->mPriority);
        // MetaOperation_PlayOnAgent reads eNoPose to leave out constant values, so the flag must
        // be settled before the play calls below.
        if (r->mbNoPose)
            sub->mFlags |= PlaybackController::eNoPose;
        else
            sub->mFlags &= ~PlaybackController::eNoPose;

        Animation& control = r->GetControlAnimation();
        // A time curve gives the sub-controller its time through an entry of the instance. Without
        // one it follows the parent's time, which is possible only when there is a parent.
        Ptr<AnimationValueInterfaceBase> time = control.FindValue(kTime);
        if (time)
            inst.AddTimeEntry(sub.get(), time.get());
        else if (controller)
            sub->SyncTimeToParent();
        if (Ptr<AnimationValueInterfaceBase> contribution = control.FindValue(kContribution))
            inst.AddContributionEntry(sub.get(), contribution.get());
        if (Ptr<AnimationValueInterfaceBase> additive = control.FindValue(kAdditive))
            inst.AddAdditiveEntry(sub.get(), additive.get());
        // The type and kind are asked for as well as the name, so a value merely called
        // "absoluteNode" is not taken for a reference.
        Ptr<AnimationValueInterfaceBase> reference = control.FindValue(
            kAbsoluteNode, GetMetaClassDescription<Transform>(), ChoreAgentInst::kKindBlockingReference);
        if (reference)
            inst.SetBlockingReference(reference.get(), time.get());

        // MetaOperation_PlayOnAgent takes its controller from here and fails when there is none,
        // so this comes before both play calls.
        inst.SetCurrentResource(r, sub.get());
        if (!r->mbIsAgentResource) {
            if (void* object = r->mhObject.GetObject()) {
                // An object stored inside the chore may be of a type derived
                // from its handle's: its own operation plays it.
                MetaClassDescription* type = r->mhObject.GetTypeDescription();
                if (type)
                    type->GetDynamicClassDescription(&object, &type);
                // The object and type must be used as the pair the call above leaves, since it
                // takes both by address and may replace both.
                PerformMetaOperation(object, type, nullptr, eMetaOpPlayOnAgent, nullptr, &inst);
            }
        }
        // Runs for agent resources too, and whether or not an object was played, under the same
        // sub-controller.
        Animation::MetaOperation_PlayOnAgent(&control, GetMetaClassDescription<Animation>(), nullptr, &inst);
        inst.SetBlockingReference(nullptr, nullptr);
        inst.SetCurrentResource(nullptr, nullptr);

        // Completion and activity of the parent are passed on to the sub-controller.
        if (controller) {
            controller->mCompletionCallbacks.Add(
                new SubControllerCallback(sub, &PlaybackController::CompleteWithParent));
            controller->mStateCallbacks.Add(new SubControllerCallback(sub, &PlaybackController::FollowActivity));
        }
    }
}

// Expects the chore agent instance as user data, with its current controller set. Besides the
// binding above, a nested chore calls this with its own agent instance as the animation.
MetaOpResult Animation::MetaOperation_PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
{
    auto* animation = static_cast<Animation*>(pObj);
    auto* inst = static_cast<ChoreAgentInst*>(pUserData);
    if (!animation || !inst)
        return eMetaOp_Fail;
    PlaybackController* controller = inst->mpCurrentController.get();
    if (!controller)
        return eMetaOp_Fail;
    if (HandleObjectInfo* record = animation->GetHandleObjectInfo())
        controller->LockResource(record);

    // A set, so an animation collected twice is bound once.
    Set<Ptr<Animation>> animations;
    // A voice plays exactly the animation given. Others let the agent's manager collect the
    // variants, and fall back to the animation alone when there is no agent or no manager.
    if (controller->mFlags & PlaybackController::eVoice) {
        animations.insert(Ptr<Animation>(animation));
        if (HandleObjectInfo* record = animation->GetHandleObjectInfo())
            controller->LockResource(record);
    } else if (AnimationManager* manager = inst->mpAgent ? AnimationManager::FindOrCreate(inst->mpAgent) : nullptr) {
        manager->mpAgent = inst->mpAgent;
        manager->CollectVariants(controller, Ptr<Animation>(animation), animations);
    } else {
        animations.insert(Ptr<Animation>(animation));
    }

    // Bit 0x1 of the resource's flags leaves out its placement values; without a current resource
    // none are left out.
    const bool resourceSkipsPlacement = inst->mpCurrentResource && (inst->mpCurrentResource->mFlags.mFlags & 0x1) != 0;
    for (const Ptr<Animation>& each : animations) {
        // One compound per animation, made at its first loose bone value, so an animation without
        // any makes none.
        SkeletonPoseCompoundValue* compound = nullptr;
        for (const Ptr<AnimationValueInterfaceBase>& held : each->mValues) {
            AnimationValueInterfaceBase* value = held.get();
            if (!value)
                continue;
            const int kind = KindOf(*value);
            if ((controller->mFlags & PlaybackController::eNoPose) && value->IsConstant())
                continue;
            if (kind == ChoreAgentInst::kKindPlacement && resourceSkipsPlacement)
                continue;
            // Loose bone values are gathered into one pose value and bound together after the
            // loop. A bone value that is already a mixer is bound by itself.
            if (kind == ChoreAgentInst::kKindBone && !AnimationMixerBase::FromValue(value)) {
                if (!compound) {
                    compound = SkeletonPoseCompoundValue::Create();
                    // The compound stays null, so the next bone value tries again.
                    if (!compound)
                        continue;
                    compound->mName = Symbol("SkeletonPose");
                    compound->SetValueKind(ChoreAgentInst::kKindPose);
                    // Tells the mixer that takes the compound to free it, so it has to be set
                    // before BindValues.
                    compound->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
                }
                compound->AddValue(value, 1.0f);
                continue;
            }
            inst->BindValues(controller, value);
        }
        // A compound no mixer took is the binding's to free.
        if (compound && !inst->BindValues(controller, compound))
            delete compound;
    }
    return eMetaOp_Succeed;
}
