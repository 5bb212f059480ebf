#pragma once

// The parameters of OpenAL's EAX reverb effect (EFX), in its own units:
// gains as linear factors, times in seconds, diffusion and density 0..1.
// The member order is the effect's parameter order.
struct AudioReverbEfx {
    float mDensity = 1.0f;
    float mDiffusion = 1.0f;
    float mGain = 0.0f;
    float mGainHF = 1.0f;
    float mGainLF = 1.0f;
    float mDecayTime = 1.0f;
    float mDecayHFRatio = 1.0f;
    float mDecayLFRatio = 1.0f;
    float mReflectionsGain = 0.0f;
    float mReflectionsDelay = 0.0f;
    float mReflectionsPan[3] = {};
    float mLateReverbGain = 0.0f;
    float mLateReverbDelay = 0.0f;
    float mLateReverbPan[3] = {};
    float mEchoTime = 0.25f;
    float mEchoDepth = 0.0f;
    float mModulationTime = 0.25f;
    float mModulationDepth = 0.0f;
    float mAirAbsorptionGainHF = 1.0f;
    float mHFReference = 5000.0f;
    float mLFReference = 250.0f;
    float mRoomRolloffFactor = 0.0f;
    bool mbDecayHFLimit = true;

    bool operator==(const AudioReverbEfx&) const = default;

    // A copy with every value within the range the effect takes (OpenAL
    // refuses a value outside it and keeps the old one).
    AudioReverbEfx Clamped() const;

    // The effect's single values, in one table for whoever walks them.
    struct FloatField {
        float AudioReverbEfx::*mpField;
        float mLow;
        float mHigh;
    };
    static constexpr int kFloatFieldCount = 20;
    static const FloatField kFloatFields[kFloatFieldCount];
};
