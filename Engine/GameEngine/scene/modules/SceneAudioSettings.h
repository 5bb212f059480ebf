#pragma once

#include <cstdint>

// The audio settings scenes set through their keys. They are shared by the
// whole process (the last scene to set one wins) and read by the sound system
// every frame; movie playback reads the effects level too. Main thread only.
struct SceneAudioSettings {
    float mMaster = 1.0f;
    float mVoice = 1.0f;
    float mSFX = 1.0f;
    float mMusic = 1.0f;
    float mAmbient = 1.0f;
    // A `SoundReverbPreset` value.
    int32_t mReverbPreset = 0;
    // Kept for the sound system; nothing reads it yet.
    float mReverbScale = 1.0f;

    static SceneAudioSettings& Get()
    {
        static SceneAudioSettings sSettings;
        return sSettings;
    }
};
