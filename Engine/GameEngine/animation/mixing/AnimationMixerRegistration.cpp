/*
 * Keeps one constant table of the mixable plain value types, hands it out as a span and walks it
 * to install each type's create operation.
 */
#include "animation/mixing/AnimationMixerRegistration.h"

#include "animation/chores/AnimOrChoreMixer.h"

namespace {

template <class T>
constexpr AnimationMixerType MixerType()
{
    // Stores function addresses only, so no description is looked up while the table is built.
    return {&GetMetaClassDescription<T>, &RegisterCreateMixerOperation<T>};
}

constexpr AnimationMixerType kMixerTypes[] = {
    MixerType<Vector3>(),     MixerType<Quaternion>(), MixerType<Transform>(), MixerType<float>(),
    MixerType<int>(),         MixerType<bool>(),       MixerType<String>(),    MixerType<Color>(),
    MixerType<AnimOrChore>(), MixerType<PhonemeKey>(), MixerType<Polar>(),     MixerType<SkeletonPose>(),
};

} // namespace

std::span<const AnimationMixerType> GetAnimationMixerTypes()
{
    return kMixerTypes;
}

void RegisterAnimationMixerOperations()
{
    for (const AnimationMixerType& type : kMixerTypes)
        type.mRegister();
}
