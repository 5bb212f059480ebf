#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "animvalues/keyframes/TangentMode.h"
#include "animvalues/pose/SkeletonPoseValue.h"
#include "BenchRandom.h"
#include "core/math/Transform.h"

namespace bench_random {

inline Transform RandomTransform(uint32_t& state)
{
    const Vector3 axis(RandomFloat(state, -1, 1), RandomFloat(state, -1, 1), 1.0f);
    return Transform(Quaternion(axis.Normalized(), RandomFloat(state, -3, 3)),
                     Vector3(RandomFloat(state, -1, 1), RandomFloat(state, -1, 1), RandomFloat(state, -1, 1)));
}

// Appends `keys` keys, 30 a second, to `value`, whose bones and fast-bone
// count are set: a random transform per bone, the bones past the fast ones
// with tangent mode modes[(bone + key) % size]. `each(bone, time, transform,
// mode)` sees every one.
template <class Each>
void AddRandomPoseKeys(SkeletonPoseValue& value, int keys, std::span<const int> modes, uint32_t& state, Each&& each)
{
    const int bones = value.mBones.GetSize();
    for (int k = 0; k < keys; ++k) {
        SkeletonPoseValue::Sample* key = value.mSamples.AddDefault();
        key->mTime = float(k) / 30.0f;
        key->mRecipTimeToNextSample = 30.0f;
        for (int b = 0; b < bones; ++b) {
            const Transform t = RandomTransform(state);
            const int mode = modes[size_t(b + k) % modes.size()];
            if (b < value.mFastBoneCount)
                *key->mFastValues.AddDefault() = t;
            else
                *key->mValues.AddDefault() = SkeletonPoseValue::ValueEntry{t, mode};
            each(b, key->mTime, t, mode);
        }
    }
}

// A new pose value owned by the mixer entry that takes it, of bones "bone0"
// to "bone<bones-1>" (the first `fastBones` fast), with `keys` random keys on
// knot and smooth curves.
inline SkeletonPoseValue* NewRandomPoseValue(uint32_t& state, bool additive, int bones, int fastBones, int keys)
{
    auto* value = new SkeletonPoseValue();
    value->mFlags = AnimationValueInterfaceBase::eValue_DeleteWithHolder |
                    (additive ? AnimationValueInterfaceBase::eValue_Additive : 0u);
    for (int b = 0; b < bones; ++b)
        value->mBones.AddDefault()->mName = Symbol(("bone" + std::to_string(b)).c_str());
    value->mFastBoneCount = fastBones;
    const int modes[2] = {eTangentKnot, eTangentSmooth};
    AddRandomPoseKeys(*value, keys, modes, state, [](int, float, const Transform&, int) {});
    return value;
}

} // namespace bench_random
