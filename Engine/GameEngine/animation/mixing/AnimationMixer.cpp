/*
 * Instantiates the mixer for ten value types in one place, matching the header's extern
 * declarations; ComputeValue's definition is needed only here for them.
 */
#include "animation/mixing/AnimationMixer.h"

#include "animation/mixing/AnimationMixerCompute.h"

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
