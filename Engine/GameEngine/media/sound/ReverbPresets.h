#pragma once

#include <cstdint>

#include "Platform/audio/AudioReverbEfx.h"

// A reverb environment as the scenes name it: the I3DL2 reverb of the
// original sound library, field for field, levels in millibels.
struct SoundReverbProperties {
    int32_t Instance;
    int32_t Environment;
    float EnvSize;
    float EnvDiffusion;
    int32_t Room;
    int32_t RoomHF;
    int32_t RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int32_t Reflections;
    float ReflectionsDelay;
    float ReflectionsPan[3];
    int32_t Reverb;
    float ReverbDelay;
    float ReverbPan[3];
    float EchoTime;
    float EchoDepth;
    float ModulationTime;
    float ModulationDepth;
    float AirAbsorptionHF;
    float HFReference;
    float LFReference;
    float RoomRolloffFactor;
    float Diffusion;
    float Density;
    uint32_t Flags;
};

// The 27 environments a scene chooses from by number ("Scene Audio Reverb"),
// 0 "Off" to 26 "Psychotic". Built into the program; never changes.
struct ReverbPresets {
    static constexpr int kCount = 27;
    // The flag that limits the high-frequency decay by the air absorption.
    static constexpr uint32_t kDecayHFLimitFlag = 0x20;

    static bool IsValidIndex(int index) { return index >= 0 && index < kCount; }
    // The entry at a valid index.
    static const SoundReverbProperties& Get(int index);
    static const char* GetName(int index);

    // The environment as OpenAL's EAX reverb takes it: levels from
    // millibels to gains (10^(mB / 2000)), diffusion and density from
    // percent to 0..1, every value within the effect's range.
    static AudioReverbEfx ToEfx(const SoundReverbProperties& properties);

    // A channel's room level in millibels for a scene's reverb scale:
    // (1 - scale) x -10000, toward zero; -10000 when the reverb is off.
    static int RoomLevel(float scale, bool enabled);
};
