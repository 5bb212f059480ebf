#pragma once

#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"

// One lip-sync key: which mouth shape to show and how it fades in, holds and
// fades out. Lip sync owns what it means; animated values carry it in key
// curves, so the value type lives here. Its text forms (FromString, ToString)
// come with lip sync.
struct PhonemeKey {
    Symbol mPhoneme = Symbol("Neutral");
    float mFadeInTime = 0.0f;
    float mHoldTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mTargetContribution = 1.0f;

    // A new key is a copy of this one: "Neutral", no times, full contribution.
    static const PhonemeKey kDefault;

    // The phonemes by their code in compressed phoneme key streams.
    static constexpr int kNumPhonemes = 13;
    static const Symbol sPhonemeSymbols[kNumPhonemes];

    // Equal phonemes and exactly equal floats (a NaN is never equal).
    static bool Equivalent(const PhonemeKey& a, const PhonemeKey& b);

    static const char* GetMetaTypeName() { return "PhonemeKey"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
