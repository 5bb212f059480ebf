#pragma once

#include "animation/mixing/AnimationMixer.h"
#include "meta/MetaClassDescription.h"
#include "meta/ScriptEnum.h"

// The operations of script enumerations: Equivalence (9), ToString (23),
// FromString (10), CreateAnimationMixer (7, an AnimationMixer<ScriptEnum>)
// and CreateComputedValue (48), in this order, each installed first on the
// `ScriptEnum` description (which also gets class flag 0x200) and then on the
// named type, from `records` (kScriptEnumOperationCount of them, living as
// long as that description). An operation a description
// already has stays. ScriptEnumSetValues runs it for every type it makes; a
// null named type installs them on `ScriptEnum` only. Main thread.
inline constexpr int kScriptEnumOperationCount = 5;
void RegisterScriptEnumOperations(MetaClassDescription* named, MetaOperationDescription* records);

extern template class AnimationMixer<ScriptEnum>;
