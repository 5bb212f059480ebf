/*
 * Instantiates the AnimOrChore mixer once, with its rules visible beforehand.
 */
#include "animation/chores/AnimOrChoreMixer.h"

#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/mixing/AnimationMixerCompute.h"

template class AnimationMixer<AnimOrChore>;
