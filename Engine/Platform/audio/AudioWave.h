#pragma once

#include <cstdint>

#include "Platform/audio/AudioTypes.h"

// Where the samples of a RIFF wave file lie in its bytes and how they are
// laid out. Only integer PCM of 8 or 16 bits and one or two channels is read.
struct AudioWave {
    uint32_t mDataOffset = 0;
    uint32_t mDataBytes = 0;
    int32_t mChannels = 0;
    int32_t mFrequency = 0;
    AudioSampleFormat mFormat = eAudioFormatNone;

    // eAudioErrFormat for anything else, or for chunk sizes that run past the
    // bytes given (a data chunk cut short keeps its whole frames).
    static AudioResult Parse(const uint8_t* bytes, uint32_t size, AudioWave* wave);
};
