#pragma once

#include "animation/chores/AnimOrChore.h"
#include "animation/mixing/AnimationMixer.h"

// The mixer of AnimOrChore values, made in AnimOrChoreMixer.cpp with the
// type's rules (AnimOrChoreValueRules.h).
extern template class AnimationMixer<AnimOrChore>;
