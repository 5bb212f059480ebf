#pragma once

#include "animation/mixing/ValueMixingRules.h"
#include "meta/ScriptEnum.h"

// A script enumeration mixes as its text: a level gives its last counting
// record's text, and a higher level takes over from half the largest
// contribution on.
template <>
struct ValueMixingRules<ScriptEnum> : DiscreteMixing<ScriptEnum, ValueMixingRules<ScriptEnum>> {
    static void BlankValues(ScriptEnum& value, ScriptEnum& additive)
    {
        value.mCurValue.clear();
        additive.mCurValue.clear();
    }
};
