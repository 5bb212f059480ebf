// Binding animated values to the bones and extra nodes of an instance.

#include "animation/mixing/AnimationMixerBase.h"
#include "animation/mixing/AnimationMixerValueInfo.h"
#include "animation/pose/SkeletonPoseCompoundValue.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "animvalues/pose/SkeletonPose.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/UnitWeights.h"

namespace {

// AddValue compares these with GetValueKind and refuses a value of a third kind.
constexpr int kValueKindNodeTransform = 3;
constexpr int kValueKindSkeletonPose = 8;

// The bones a whole-skeleton value drives, each with whether its data is
// homogeneous, when the value is made of bundles of bone values (directly or
// through pose mixers) that say so; false for any other part (a stored pose),
// which names only its non-homogeneous bones.
bool CollectDrivenBones(AnimationValueInterfaceBase& value, Map<Symbol, bool>& driven, int depth = 0)
{
    // The depth starts at 0, so nine nested levels are read. Anything nested deeper makes the
    // whole collection fail, and AddValue then handles the value like a stored pose.
    if (depth > 8)
        return false;
    // A bone named by several entries keeps the flag of the last one read, and the additive
    // entries come after the plain ones.
    if (auto* bundle = dynamic_cast<SkeletonPoseCompoundValue*>(&value)) {
        for (const SkeletonPoseCompoundValue::EntryArray* entries :
             {&bundle->GetEntries(), &bundle->GetAdditiveEntries()})
            for (const SkeletonPoseCompoundValue::Entry& entry : *entries)
                if (entry.mpValue)
                    driven[entry.mpValue->mName] = (entry.mpValue->mFlags & AnimationMixerBase::eValueHomogeneous) != 0;
        return true;
    }
    AnimationMixerBase* mixer = AnimationMixerBase::FromValue(&value);
    if (!mixer)
        return false;
    // One part that can't name its bones fails the whole mixer, because a partial map would leave
    // some driven bones without a mode. The caller doesn't use the map after a failure. A mixer
    // without values succeeds and adds no bones.
    for (auto* list : {&mixer->mActiveValues, &mixer->mInactiveValues})
        for (AnimationMixerValueInfo* entry = list->GetHead(); entry; entry = list->Next(entry))
            if (entry->mpValue && !CollectDrivenBones(*entry->mpValue, driven, depth + 1))
                return false;
    return true;
}

float SafeDivide(float v, float s)
{
    return s != 0.0f ? v / s : 0.0f;
}

Vector3 Divide(const Vector3& v, const Vector3& s)
{
    return Vector3(SafeDivide(v.x, s.x), SafeDivide(v.y, s.y), SafeDivide(v.z, s.z));
}

} // namespace

void SklNodeData::SetTranslationMapping(const Skeleton::Entry& entry)
{
    // With a length of 2, the animated translation (0, 0, 1) becomes (0, 0, 2) before the rotation
    // turns it. A length of 0.000001 or less counts as none, which keeps FromNodeTranslation from
    // dividing by a tiny number.
    if (entry.mBoneLength > 0.000001f) {
        mTranslationScale = Vector3(entry.mBoneLength, entry.mBoneLength, entry.mBoneLength);
        mTranslationRot = entry.mHomogeneousRot;
    } else {
        mTranslationScale = Vector3::One;
        mTranslationRot = Quaternion::Identity;
    }
}

Vector3 SklNodeData::ToNodeTranslation(const Vector3& t) const
{
    const Vector3 scaled(t.x * mTranslationScale.x, t.y * mTranslationScale.y, t.z * mTranslationScale.z);
    return mTranslationRot.Rotate(scaled);
}

Vector3 SklNodeData::FromNodeTranslation(const Vector3& p) const
{
    // Dividing before rotating back undoes ToNodeTranslation only because the two mappings never
    // mix: a bone length gives three equal scale components, and a per-axis scale comes with the
    // identity rotation. A mapping with both would not survive the round trip.
    return mTranslationRot.Conjugate().Rotate(Divide(p, mTranslationScale));
}

bool SklNodeData::SetHomogeneous(bool homogeneous, const Vector3& scale)
{
    // The first binding decides the mode and later ones are only compared with it. On a match the
    // mapping and mLocal stay untouched, so binding a second animation doesn't disturb a blend
    // under way.
    if (mNodeFlags & (eNodeHomogeneous | eNodeNonHomogeneous)) {
        if (((mNodeFlags & eNodeHomogeneous) != 0) == homogeneous)
            return true;
        ConsolePrintf(2, nullptr, "Can't mix homogenized and non-homogonized animation data!\n");
        return false;
    }
    const Transform local = mpNode ? mpNode->GetLocalTransform() : Transform();
    if (homogeneous) {
        // An extra node has no bone length: its translations pass unscaled.
        if (mTranslationScale == Vector3(0.0f, 0.0f, 0.0f)) {
            mTranslationScale = Vector3::One;
            mTranslationRot = Quaternion::Identity;
        }
        mNodeFlags |= eNodeHomogeneous;
    } else {
        mNodeFlags |= eNodeNonHomogeneous;
        // This replaces a mapping made from the bone length, since non-homogeneous translations
        // are scaled per axis and not rotated.
        mTranslationScale = scale;
        mTranslationRot = Quaternion::Identity;
    }
    // The blend must start where the node stands now, so its translation is brought into animation
    // space with the mapping just chosen. With a scale of 2 and no rotation, a node at (0, 0, 4)
    // gives (0, 0, 2). Done before the mapping is set, this would use the wrong scale.
    mLocal = Transform(local.mRot, FromNodeTranslation(local.mTrans));
    return true;
}

AnimationMixerBase* SkeletonInstance::GetOrCreatePoseMixer()
{
    // The mixer is made by the first value that needs it; until then ApplyPoseToNodes leaves the
    // bones alone and poses just the extra nodes.
    if (!mpPoseMixer)
        mpPoseMixer = AnimationMixerBase::Create(GetMetaClassDescription<SkeletonPose>(), Symbol("SkeletonPose"));
    return mpPoseMixer;
}

bool SkeletonInstance::AddToMixer(AnimationMixerBase* mixer, PlaybackController* controller,
                                  AnimationValueInterfaceBase* value)
{
    if (!mixer)
        return false;
    // Enough unit weights for every bone, however many the skeleton has.
    mixer->AddValue(controller, value, GetUnitWeights(mNodes.GetSize()), 1);
    return true;
}

bool SkeletonInstance::AddValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    // A value is bound in two steps: the bones it drives must first accept its translation mode,
    // and only then does it join a mixer. A refusal therefore never leaves the value itself in a
    // mixer.
    if (!value)
        return false;
    Skeleton* skeleton = mhSkeleton.GetObject();
    const int kind = value->GetValueKind();
    Map<Symbol, bool> driven;
    if (kind == kValueKindSkeletonPose && CollectDrivenBones(*value, driven)) {
        // Bundles of bone values say which bones they drive; the bones they
        // leave out keep their mode. Asking every other bone to be
        // homogeneous, as for a stored pose, would refuse any two animations
        // of different bones, and IK beside any animation.
        for (int32_t i = 0; i < mNodes.GetSize(); ++i) {
            SklNodeData& bone = mNodes[i];
            const auto found = bone.mpNode ? driven.find(bone.mpNode->mName) : driven.end();
            if (found == driven.end())
                continue;
            // Bones and skeleton entries share their index, so entry i holds the scale of bone i.
            // Without a loaded skeleton, or past its last entry, translations are not scaled.
            const Vector3 scale = skeleton && i < skeleton->mEntries.GetSize()
                                      ? skeleton->mEntries[i].mAnimTranslationScale
                                      : Vector3::One;
            if (!bone.SetHomogeneous(found->second, scale))
                return false;
        }
        return AddToMixer(GetOrCreatePoseMixer(), controller, value);
    }
    if (kind == kValueKindSkeletonPose) {
        Set<Symbol> names;
        // A stored pose lists its non-homogeneous bones here, and every bone it doesn't list is
        // asked to be homogeneous. If it names only bone A, then A gets the non-homogeneous mode
        // and B the homogeneous one.
        value->CollectValueNames(names);
        for (int32_t i = 0; i < mNodes.GetSize(); ++i) {
            SklNodeData& bone = mNodes[i];
            const Vector3 scale = skeleton && i < skeleton->mEntries.GetSize()
                                      ? skeleton->mEntries[i].mAnimTranslationScale
                                      : Vector3::One;
            if (!bone.SetHomogeneous(!(bone.mpNode && names.Contains(bone.mpNode->mName)), scale))
                return false;
        }
        return AddToMixer(GetOrCreatePoseMixer(), controller, value);
    }
    if (kind != kValueKindNodeTransform)
        return false;

    const bool homogeneous = (value->mFlags & AnimationMixerBase::eValueHomogeneous) != 0;
    // Without a skeleton no entry is found, so the value can only go to an extra node.
    const int32_t entry = skeleton ? skeleton->FindEntry(value->mName) : -1;
    if (entry >= 0 && entry < mNodes.GetSize()) {
        if (!mNodes[entry].SetHomogeneous(homogeneous, skeleton->mEntries[entry].mAnimTranslationScale))
            return false;
        return AddToMixer(GetOrCreatePoseMixer(), controller, value);
    }
    // The extra node must exist already: binding doesn't create one, and a value for an unknown
    // name is refused.
    SklExtraNode* extra = FindOrAddExtraNode(value->mName, false);
    if (!extra || !extra->SetHomogeneous(homogeneous, Vector3::One))
        return false;
    // The first value bound to an extra node fixes the type of its mixer.
    if (!extra->mpValueMixer)
        extra->mpValueMixer = AnimationMixerBase::Create(value->GetValueType(), value->mName);
    return AddToMixer(extra->mpValueMixer, controller, value);
}

void SkeletonInstance::RemoveValue(PlaybackController* controller)
{
    // The controller may have values in the pose mixer and in several extra nodes, so each mixer
    // is asked. The mixers and the translation modes stay, and a later binding must still match
    // the mode.
    if (mpPoseMixer)
        mpPoseMixer->RemoveValue(controller);
    for (SklExtraNode* extra = mpFirstExtraNode; extra; extra = extra->mpNext)
        if (extra->mpValueMixer)
            extra->mpValueMixer->RemoveValue(controller);
}
