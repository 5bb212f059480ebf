// Binding one value of a chore resource into a chore agent instance: the
// refused names and kinds, resource-group weights, the blocking wrap, and
// the mixer the value joins.

#include <algorithm>

#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/controllers/PlaybackController.h"
#include "animation/mixing/AnimationMixerBase.h"
#include "animation/playback/BlockingValue.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/UnitWeights.h"
#include "resource/seams/MovieSeam.h"
#include "scene/agents/Agent.h"
#include "shell/GameEngine.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

// Like the names below, built at the first call and kept, so that binding many values compares
// against ready symbols.
const Symbol& TimeName()
{
    static const Symbol name("time");
    return name;
}
const Symbol& ContributionName()
{
    static const Symbol name("contribution");
    return name;
}
const Symbol& AdditiveName()
{
    static const Symbol name("additive");
    return name;
}
const Symbol& AbsoluteNodeName()
{
    static const Symbol name("absoluteNode");
    return name;
}
const Symbol& MovieNameName()
{
    static const Symbol name("Movie name");
    return name;
}
const Symbol& MoviePlayingName()
{
    static const Symbol name("Movie playing");
    return name;
}

// The sum, over the included groups the membership holds, of the include
// weight times the membership weight.
float GroupWeight(const Map<String, float>& include, const Map<String, float>& membership)
{
    // Include {arm: 0.5, hand: 1} against membership {arm: 1, leg: 1} gives 0.5, since hand and
    // leg each lack a partner. Nothing bounds the sum: two shared groups at 1 give 2, so callers
    // handle the range themselves.
    float weight = 0.0f;
    for (const auto& [group, w] : include) {
        auto found = membership.find(group);
        if (found != membership.end())
            weight += w * found->second;
    }
    return weight;
}

} // namespace

// Copies the weights into a pooled entry that stays listed until the destructor or ForgetBinding
// returns it. BindValues passes the mixer a pointer to the start of this array, so the array must
// not grow once it is bound.
ChoreAgentInst::ResourceGroupEntry* ChoreAgentInst::AddWeightEntry(const DCArray<float>& weights)
{
    ResourceGroupEntry* entry = TypeBlockPool<ResourceGroupEntry>::New();
    if (!entry)
        return nullptr;
    for (float w : weights)
        entry->mWeights.Add(w);
    mWeightEntries.PushBack(entry);
    return entry;
}

// Decides by the value's kind. A bone gets one weight, a pose one per skeleton entry, and other
// kinds none. Reads mpCurrentResource unchecked, so the caller must have set it.
bool ChoreAgentInst::ResourceGroupWeights(AnimationValueInterfaceBase& value, ResourceGroupEntry*& out)
{
    out = nullptr;
    const Map<String, float>& include = mpCurrentResource->mResourceGroupInclude;
    const int kind = int(value.mFlags >> AnimationValueInterfaceBase::kValueKindShift);
    Skeleton* skeleton = mhSkeleton.GetObject();
    DCArray<float> weights;

    if (kind >= kFirstMeshKind && kind <= kLastMeshKind) {
        // The meshes' vertex groups carry no membership the instance can read
        // yet: such a value is taken as one whose entry is missing.
        return false;
    }
    if (kind == kKindBone && skeleton) {
        const Map<String, float>* membership = nullptr;
        const int32_t bone = skeleton->FindEntry(value.mName);
        // A name the skeleton lacks may still be an extra node of the agent's skeleton instance,
        // which carries a membership of its own. With neither, the value is refused.
        if (bone >= 0) {
            membership = &skeleton->mEntries[bone].mResourceGroupMembership;
        } else if (mpAgent) {
            if (SkeletonInstance* instance = SkeletonInstance::Find(*mpAgent))
                if (SklExtraNode* extra = instance->FindOrAddExtraNode(value.mName, false))
                    membership = &extra->mResourceGroupMembership;
        }
        if (!membership)
            return false;
        const float weight = GroupWeight(include, *membership);
        if (weight <= 0.0f)
            return false;
        // A sum of 1 or more binds without an entry, so BindValues falls back to the unit weights:
        // 0.4 makes an entry, 1.5 does not.
        if (weight < 1.0f) {
            weights.Add(std::clamp(weight, 0.0f, 1.0f));
            // Weights that could not be kept would bind the value whole.
            out = AddWeightEntry(weights);
            return out != nullptr;
        }
        return true;
    }
    // The weights follow the order of the skeleton's entries. For three bones, 0, 0.5, 1 makes an
    // entry; 1, 1, 1 binds without one, as it would change nothing; 0, 0, 0 refuses the pose.
    if (kind == kKindPose && skeleton) {
        bool anyAbove = false;
        bool anyBelow = false;
        for (const Skeleton::Entry& entry : skeleton->mEntries) {
            const float weight = std::clamp(GroupWeight(include, entry.mResourceGroupMembership), 0.0f, 1.0f);
            weights.Add(weight);
            anyAbove = anyAbove || weight > 0.0f;
            anyBelow = anyBelow || weight < 1.0f;
        }
        if (!anyAbove)
            return false;
        if (anyBelow) {
            out = AddWeightEntry(weights);
            return out != nullptr;
        }
        return true;
    }
    // Anything else only binds in a running game, or when the chore agent
    // asks for it, and then without weights.
    return GameEngine::GetEngine() != nullptr || (mpChoreAgent && (mpChoreAgent->mFlags.mFlags & eAgentBindAlways));
}

// Refuses what must not be mixed, works out the weights, wraps the value if it needs a blocking
// reference, then adds it to the mixer of its target. Each failure after the weights are made goes
// through ForgetBinding, so a refused value leaves no wrap, new mixer or weight entry behind.
bool ChoreAgentInst::BindValues(PlaybackController* subController, AnimationValueInterfaceBase* value)
{
    if (!subController || !value)
        return false;
    const int kind = int(value->mFlags >> AnimationValueInterfaceBase::kValueKindShift);
    if (kind == kKindPlacement && mpChoreAgent && (mpChoreAgent->mFlags.mFlags & ChoreAgent::eAgentNoKind4Values))
        return false;
    // These curves drive the sub-controller itself, through the instance's sync entries, and so
    // never join a mixer.
    if (value->mName == TimeName() || value->mName == ContributionName() || value->mName == AdditiveName())
        return false;
    if (kind == kKindBlockingReference)
        return false;
    // The agent's movie player holds the chore that names or starts its movie.
    if ((value->mName == MovieNameName() || value->mName == MoviePlayingName()) && mpAgent)
        MovieSeam::Get().SetPlaybackController(*mpAgent, subController->GetRootController().get());

    // Stays null when the resource includes no groups or the value binds whole; the mixer then
    // gets the unit weights.
    ResourceGroupEntry* weights = nullptr;
    if (mpCurrentResource && !mpCurrentResource->mResourceGroupInclude.empty()) {
        if (!ResourceGroupWeights(*value, weights))
            return false;
    }

    AnimationValueInterfaceBase* bound = value;
    if (kind == kKindPlacement && value->mName == AbsoluteNodeName() && mpReferenceValue) {
        auto* blocking = new BlockingValue();
        blocking->Init(value, mpReferenceValue, subController);
        blocking->mName = value->mName;
        // The wrap keeps the source's kind bits, so it finds the same mixer the bare value would.
        // Ownership is set whatever the source had, because the wrap was made here and has no
        // other owner.
        blocking->mFlags = value->mFlags & ~(AnimationMixerBase::eValueOwnedByMixer | AnimationMixerBase::eValueDirty);
        blocking->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        bound = blocking;
    }

    // Name, type and kind must all match for values to share a mixer, so a second resource moving
    // the same target joins the mixer the first one made.
    Ptr<AnimationValueInterfaceBase> mixerValue = FindValue(bound->mName, bound->GetValueType(), kind);
    AnimationMixerBase* mixer = AnimationMixerBase::FromValue(mixerValue.get());
    const bool newMixer = !mixer;
    if (newMixer) {
        mixer = AnimationMixerBase::Create(bound->GetValueType(), bound->mName);
        if (!mixer) {
            ForgetBinding(bound != value ? bound : nullptr, nullptr, weights);
            return false;
        }
        // Taking over the flags gives the mixer the kind that later lookups search for. The
        // ownership bit is left out because the instance's value array holds the mixer.
        mixer->mFlags = bound->mFlags & ~AnimationMixerBase::eValueOwnedByMixer;
        mixer->mName = bound->mName;
    }
    mixer->AddValue(subController, bound, weights ? weights->mWeights.begin() : GetUnitWeights(), 1);
    // The mixer's entries may have run out: then nothing holds what was
    // made for the value.
    if (!mixer->HasEntry(bound, subController)) {
        // A mixer found rather than made is passed as null: it carries other resources' values and
        // must survive this failure.
        ForgetBinding(bound != value ? bound : nullptr, newMixer ? mixer : nullptr, weights);
        return false;
    }
    // Added last, so that a failed binding never leaves an empty mixer among the instance's
    // values.
    if (newMixer)
        mValues.Add(Ptr<AnimationValueInterfaceBase>(mixer));
    return true;
}

void ChoreAgentInst::ForgetBinding(AnimationValueInterfaceBase* made, AnimationMixerBase* mixer,
                                   ResourceGroupEntry* weights)
{
    // Deleting a wrap also takes its completion callback off the sub-controller, through its
    // destructor. The caller passes null for a value that was not wrapped, since that one belongs
    // to its animation.
    delete made;
    delete mixer;
    if (weights) {
        mWeightEntries.Remove(weights);
        TypeBlockPool<ResourceGroupEntry>::Delete(weights);
    }
}
