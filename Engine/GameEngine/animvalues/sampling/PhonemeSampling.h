#pragma once

#include "animvalues/PhonemeKey.h"
#include "animvalues/sampling/KeyframeSamplingRules.h"

// Phoneme keys do not blend: the left key between knots, and the default key
// wherever a spline would run (lip sync times its keys itself).
template <>
struct KeyframeSampling<PhonemeKey> : KeyframeSamplingRules<PhonemeKey, KeyframeSampling<PhonemeKey>> {
    static void Empty(PhonemeKey& out) { out = PhonemeKey::kDefault; }
    static void TwoKey(PhonemeKey& out, const PhonemeKey& a, const PhonemeKey&, float) { out = a; }
    static void FourPoint(PhonemeKey& out, const PhonemeKey&, const PhonemeKey&, const PhonemeKey&, const PhonemeKey&,
                          float)
    {
        out = PhonemeKey::kDefault;
    }
};
