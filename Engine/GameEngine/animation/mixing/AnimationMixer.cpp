#include "animation/mixing/AnimationMixer.h"

#include "animation/mixing/ValueMixingWalk.h"

template <class T>
void AnimationMixer<T>::ComputeValue(void* output, float, const float* contribution)
{
    if (!output) {
        RefreshIfDirty();
        return;
    }
    MixValues<T>(*this, *static_cast<ComputedValue<T>*>(output), contribution ? *contribution : 1.0f);
}

template class AnimationMixer<float>;
template class AnimationMixer<int>;
template class AnimationMixer<bool>;
template class AnimationMixer<String>;
template class AnimationMixer<Vector3>;
template class AnimationMixer<Polar>;
template class AnimationMixer<Color>;
template class AnimationMixer<Quaternion>;
template class AnimationMixer<Transform>;
template class AnimationMixer<PhonemeKey>;
