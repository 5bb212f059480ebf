#pragma once

#include "animation/mixing/AnimationMixer.h"
#include "animation/mixing/ValueMixingWalk.h"

// The body of every AnimationMixer<T>::ComputeValue; a file that instantiates
// mixers includes it together with the rules of their types.
template <class T>
void AnimationMixer<T>::ComputeValue(void* output, float, const float* contribution)
{
    if (!output) {
        RefreshIfDirty();
        return;
    }
    MixValues<T>(*this, *static_cast<ComputedValue<T>*>(output), contribution ? *contribution : 1.0f);
}
