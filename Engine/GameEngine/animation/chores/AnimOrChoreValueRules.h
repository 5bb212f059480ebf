#pragma once

#include "animation/chores/AnimOrChore.h"
#include "animation/mixing/ValueMixingRules.h"
#include "animvalues/computed/ComputedValueRules.h"
#include "animvalues/sampling/TextSampling.h"

// How an AnimOrChore is sampled, blended and mixed: like a text, it switches
// from one value to another, never between the two. Include this wherever a
// keyframed value, computed value or mixer of AnimOrChore is made.

// Keys switch to the right key's value at s = 0.5; an unknown tangent mode
// follows the key's interpolate flag.
template <>
struct KeyframeSampling<AnimOrChore> : SwitchingKeyframeSampling<AnimOrChore> {
};

// The value is taken whole from w = 0.5 on.
template <>
inline void ComputedValueRules<AnimOrChore>::Blend(AnimOrChore& acc, const ComputedValue<AnimOrChore>& v, float factor)
{
    SwitchFromHalf(acc, v, factor);
}

// A level gives its last counting record's value; a higher level takes over
// from half the largest contribution on. Nothing is added.
template <>
struct ValueMixingRules<AnimOrChore> : DiscreteMixing<AnimOrChore, ValueMixingRules<AnimOrChore>> {
    static void BlankValues(AnimOrChore& value, AnimOrChore& additive)
    {
        value.Clear();
        additive.Clear();
    }
};
