#pragma once

// The parameters of OpenAL's EAX reverb effect (EFX), in its own units:
// gains as linear factors, times in seconds, diffusion and density 0..1.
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
};
