/*
 * Holds the accepted ranges of the single-valued reverb parameters and a clamp that walks them, so
 * a parameter is limited by being in the table.
 */
#include "Platform/audio/AudioReverbEfx.h"

#include <algorithm>

// The ranges of OpenAL's EAX reverb parameters.
const AudioReverbEfx::FloatField AudioReverbEfx::kFloatFields[kFloatFieldCount] = {
    {&AudioReverbEfx::mDensity, 0.0f, 1.0f},
    {&AudioReverbEfx::mDiffusion, 0.0f, 1.0f},
    {&AudioReverbEfx::mGain, 0.0f, 1.0f},
    {&AudioReverbEfx::mGainHF, 0.0f, 1.0f},
    {&AudioReverbEfx::mGainLF, 0.0f, 1.0f},
    {&AudioReverbEfx::mDecayTime, 0.1f, 20.0f},
    {&AudioReverbEfx::mDecayHFRatio, 0.1f, 2.0f},
    {&AudioReverbEfx::mDecayLFRatio, 0.1f, 2.0f},
    {&AudioReverbEfx::mReflectionsGain, 0.0f, 3.16f},
    {&AudioReverbEfx::mReflectionsDelay, 0.0f, 0.3f},
    {&AudioReverbEfx::mLateReverbGain, 0.0f, 10.0f},
    {&AudioReverbEfx::mLateReverbDelay, 0.0f, 0.1f},
    {&AudioReverbEfx::mEchoTime, 0.075f, 0.25f},
    {&AudioReverbEfx::mEchoDepth, 0.0f, 1.0f},
    {&AudioReverbEfx::mModulationTime, 0.04f, 4.0f},
    {&AudioReverbEfx::mModulationDepth, 0.0f, 1.0f},
    {&AudioReverbEfx::mAirAbsorptionGainHF, 0.892f, 1.0f},
    {&AudioReverbEfx::mHFReference, 1000.0f, 20000.0f},
    {&AudioReverbEfx::mLFReference, 20.0f, 1000.0f},
    {&AudioReverbEfx::mRoomRolloffFactor, 0.0f, 10.0f},
};

// The table is applied through member pointers to a copy, so this object stays as it was: a decay
// time of 25 becomes 20, one of 0.05 becomes 0.1. The two pan vectors and mbDecayHFLimit are not
// in the table and are copied unchanged.
AudioReverbEfx AudioReverbEfx::Clamped() const
{
    AudioReverbEfx clamped = *this;
    for (const FloatField& f : kFloatFields)
        clamped.*f.mpField = std::clamp(clamped.*f.mpField, f.mLow, f.mHigh);
    return clamped;
}
