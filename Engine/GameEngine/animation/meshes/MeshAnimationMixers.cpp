/*
 * Makes the mixers through which a mesh reads its animated texture parameters and vertex samples,
 * and finds an agent's skeleton instance. A value type's description makes the typed mixer, which
 * is then wrapped in a MeshValueMixer that owns it. The result is empty when no typed mixer can be
 * made.
 */
#include "animation/meshes/MeshAnimationMixers.h"
#include "animation/meshes/MeshValueMixer.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/VertexSampleDescriptions.h"

namespace {

// The value type's own mixer, through its operation 7; null without one.
template <class T>
Ptr<MeshAnimationMixer> MixerOf(MetaClassDescription* valueType)
{
    AnimationMixerBase* mixer = AnimationMixerBase::Create(valueType, Symbol());
    return mixer ? Ptr<MeshAnimationMixer>(new MeshValueMixer<T>(mixer)) : Ptr<MeshAnimationMixer>();
}

} // namespace

Ptr<MeshAnimationMixer> MeshAnimationMixers::CreateMixer(MetaClassDescription* valueType)
{
    if (!valueType)
        return {};
    // Types are told apart by the address of their description. T must match valueType, because
    // the wrapper hands the mixer a ComputedValue<T> to fill.
    if (valueType == GetMetaClassDescription<float>())
        return MixerOf<float>(valueType);
    if (valueType == GetMetaClassDescription<String>())
        return MixerOf<String>(valueType);
    if (valueType == GetMetaClassDescription<bool>())
        return MixerOf<bool>(valueType);
    return {};
}

Ptr<MeshAnimationMixer> MeshAnimationMixers::CreatePositionMixer()
{
    return MixerOf<MeshPositionSample>(GetMetaClassDescription<MeshPositionSample>());
}

Ptr<MeshAnimationMixer> MeshAnimationMixers::CreateNormalMixer()
{
    return MixerOf<MeshNormalSample>(GetMetaClassDescription<MeshNormalSample>());
}

SkinningSkeleton* MeshAnimationMixers::GetSkeletonInstance(Agent& agent)
{
    return SkeletonInstance::Find(agent);
}
