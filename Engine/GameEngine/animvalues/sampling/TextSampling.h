#pragma once

#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "core/text/String.h"
#include "meta/ScriptEnum.h"

// Texts switch from the left key's to the right key's at s = 0.5, whatever
// the tangent modes (0.5 itself gives the right one). Only the chosen text is
// copied.
template <class T>
struct SwitchingKeyframeSampling : SelectingSamplingRules<T, SwitchingKeyframeSampling<T>> {
    static constexpr bool kFourPointReadsP0 = false;
    static constexpr bool kFourPointReadsP3 = false;

    static const T& Select(const T& a, const T& b, float s) { return s < 0.5f ? a : b; }
    static const T& SelectFourPoint(const T&, const T& p1, const T& p2, const T&, float s)
    {
        return s < 0.5f ? p1 : p2;
    }
};

// A text key whose mode is unknown holds until the next key.
template <>
struct KeyframeSampling<String> : SwitchingKeyframeSampling<String> {
    static constexpr bool kUnknownStepped = true;
};

// An enumeration is sampled as its text, but an unknown mode follows the
// key's interpolate flag as numbers do.
template <>
struct KeyframeSampling<ScriptEnum> : SwitchingKeyframeSampling<ScriptEnum> {
};
