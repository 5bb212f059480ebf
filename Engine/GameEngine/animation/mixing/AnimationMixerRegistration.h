#pragma once

#include <span>

#include "animation/mixing/AnimationMixer.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// Operation 7 (create animation mixer) on T's description, from one static
// entry per T: linked at the front of its operations, and only when the
// description has no operation 7 yet, so registering again changes nothing.
template <class T>
void RegisterCreateMixerOperation()
{
    static MetaOperationDescription sEntry;
    GetMetaClassDescription<T>()->InstallSpecializedOperation(&sEntry, eMetaOpCreateAnimationMixer,
                                                              &AnimationMixer<T>::MetaOperation_CreateAnimationMixer);
}

// One value type the registration pass makes mixable.
struct AnimationMixerType {
    MetaClassDescriptionGetter mGetDescription;
    void (*mRegister)();
};

// The mixable plain value types in the order the pass registers them:
// Vector3, Quaternion, Transform, float, int, bool, String, Color,
// AnimOrChore, PhonemeKey, Polar, SkeletonPose.
std::span<const AnimationMixerType> GetAnimationMixerTypes();

// RegisterCreateMixerOperation for each of them, in that order. Idempotent;
// after the reflection shutdown it installs them again. Main thread, at
// start-up.
void RegisterAnimationMixerOperations();
