/*
 * Adapts the generic mixer to whole skeleton poses. On the way in, bone transforms are bundled
 * into compounds, one for each controller and kind, while other values take the base path. On the
 * way out, a lone active entry is sampled directly and two or more go through the level mixing.
 */
#include "animation/mixing/AnimationMixer.h"
#include "animation/pose/PoseMixing.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "meta/UnitWeights.h"

namespace {

// The value kind of a whole-skeleton value.
constexpr int kSkeletonValueKind = 8;

// Both lists are searched because a compound whose entry is inactive must still be found;
// otherwise the controller's next bone would start a second compound.
SkeletonPoseCompoundValue* FindCompound(AnimationMixerBase& mixer, PlaybackController* controller, bool additive)
{
    for (auto* list : {&mixer.mActiveValues, &mixer.mInactiveValues}) {
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry)) {
            if (entry->mpController.get() != controller)
                continue;
            auto* compound = dynamic_cast<SkeletonPoseCompoundValue*>(entry->mpValue);
            if (compound && compound->IsAdditive() == additive)
                return compound;
        }
    }
    return nullptr;
}

} // namespace

// A Transform value drives one bone: it joins the controller's compound of
// its kind (plain or additive), made on the first such value, so that all the
// bones one controller plays are one contribution.
template <>
AnimationMixerInterface* AnimationMixer<SkeletonPose>::AddValue(PlaybackController* controller,
                                                                AnimationValueInterfaceBase* value,
                                                                const float* weights, int unused)
{
    if (!value || !controller || value->GetValueType() != ::GetMetaClassDescription<Transform>())
        return AnimationMixerBase::AddValue(controller, value, weights, unused);
    value->RefreshIfDirty();
    const bool additive = value->IsAdditive();
    const float weight = weights ? *weights : 1.0f;
    if (SkeletonPoseCompoundValue* compound = FindCompound(*this, controller, additive)) {
        // The result is null whether or not the compound takes the value, so callers cannot read
        // success from it.
        compound->AddValue(value, weight);
        return nullptr;
    }
    SkeletonPoseCompoundValue* compound = SkeletonPoseCompoundValue::Create();
    if (!compound)
        return nullptr;
    compound->mName = mName;
    compound->SetValueKind(kSkeletonValueKind);
    // The additive bit must be set before the next FindCompound call, which tells the two kinds
    // apart by it.
    compound->mFlags |= eValueOwnedByMixer | (additive ? eValueAdditive : 0u);
    compound->AddValue(value, weight);
    // The value's weight already sits in the compound's entry, so the compound itself gets unit
    // weights; passing 0.5 here as well would make it count as 0.25.
    AnimationMixerBase::AddValue(controller, compound, GetUnitWeights(), unused);
    // Its entry owns it; when none could be made nothing would.
    if (FindCompound(*this, controller, additive) != compound)
        delete compound;
    return nullptr;
}

template <>
void AnimationMixer<SkeletonPose>::CollectValueNames(Set<Symbol>& names)
{
    for (auto* list : {&mActiveValues, &mInactiveValues})
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry))
            if (entry->mpValue)
                entry->mpValue->CollectValueNames(names);
}

// The time argument is ignored: MixSinglePose samples at the controller's own time. Without an
// active entry the pose stays untouched.
template <>
void AnimationMixer<SkeletonPose>::ComputeValue(void* output, float, const float* weights)
{
    RefreshIfDirty();
    auto* pose = static_cast<SkeletonPose*>(output);
    AnimationMixerValueInfo* first = mActiveValues.GetHead();
    if (!pose || !first)
        return;
    const float* incoming = PerElementWeights(weights, pose->mBoneCount);
    if (!incoming)
        return;
    if (mActiveValues.Next(first))
        MixPoseLevels(*this, *pose, incoming);
    else
        MixSinglePose(*this, *first, *pose, incoming);
}

// Comes last, as the specializations above must be declared before the class is instantiated.
template class AnimationMixer<SkeletonPose>;
