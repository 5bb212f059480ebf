#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "Platform/audio/AudioTypes.h"

// A sound file decoded whole into 8- or 16-bit PCM, in the sound pool's
// memory (FmodAudio::PoolAlloc). The file is read through the engine's file
// system; what it holds decides the reader: a RIFF wave (our own reader,
// every chunk length checked against the file), Ogg Vorbis (libvorbisfile),
// or anything FFmpeg opens (mp3, wma, aif). MIDI and tracker modules are
// refused: there is no synthesiser.
struct DecodedSound {
    // The block to free; the samples lie inside it.
    void* mpBlock = nullptr;
    const void* mpSamples = nullptr;
    uint32_t mBytes = 0;
    int32_t mChannels = 0;
    int32_t mFrequency = 0;
    AudioSampleFormat mFormat = eAudioFormatNone;

    // How the sound library takes these samples as raw PCM in memory.
    AudioCreateInfo GetCreateInfo() const
    {
        AudioCreateInfo info;
        info.mpData = mpSamples;
        info.mLength = mBytes;
        info.mChannels = mChannels;
        info.mDefaultFrequency = mFrequency;
        info.mFormat = mFormat;
        return info;
    }

    DecodedSound() = default;
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
    ~DecodedSound();
};

// False with the reason in `error` (a short phrase for the caller's line).
bool DecodeSoundFile(const String& name, DecodedSound* out, const char** error);

// The same on bytes already in memory (the file's whole contents); `name`
// only chooses the refusal of MIDI and modules. For the fuzz target.
bool DecodeSoundBytes(const String& name, const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error);

// Ogg Vorbis that starts `offset` bytes into the file ("aud" files).
bool DecodeVorbisFileAt(const String& name, int offset, DecodedSound* out, const char** error);

// The library sound of decoded samples, opened as the implementations open
// theirs (`mode` with memory and raw PCM added); 0 with the reason in `error`.
AudioSoundHandle CreateDecodedSound(const String& name, const DecodedSound& decoded, uint32_t mode, void* userData,
                                    const char** error);

// A library sound read as it plays (SoundStreamReader.h), from `offset` bytes
// into the file; its open finishes on the library's loader thread. 0 with
// the reason in `error`.
AudioSoundHandle CreateStreamedSound(const String& name, int offset, uint32_t mode, void* userData, const char** error);
