#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/audio/AudioResult.h"

class AudioFileSource;
class AudioStreamReader;

// Handles the backend gives out; 0 is none. A channel handle goes stale when
// its channel ends, stops or is taken for another sound.
using AudioGroupHandle = uint32_t;
using AudioSoundHandle = uint32_t;
using AudioChannelHandle = uint32_t;

// Where a sound is in its opening.
enum AudioOpenState : int32_t {
    eAudioOpenReady = 0,
    eAudioOpenLoading = 1,
    eAudioOpenError = 2,
    eAudioOpenConnecting = 3,
    eAudioOpenBuffering = 4,
    eAudioOpenSeeking = 5,
    eAudioOpenPlaying = 6,
    eAudioOpenSetPosition = 7,
};

// Mode bits of CreateSound. Only those below change what the backend does;
// other bits are accepted and ignored.
enum AudioMode : uint32_t {
    eAudioModeLoopOff = 0x1,
    eAudioModeLoopNormal = 0x2,
    eAudioMode2D = 0x8,
    eAudioModeSoftware = 0x40,
    // Read as it plays from AudioCreateInfo::mpStream (AudioStream.h).
    eAudioModeCreateStream = 0x80,
    // The data is given in memory (AudioCreateInfo::mpData, mLength).
    eAudioModeOpenMemory = 0x800,
    // Raw PCM of the format in AudioCreateInfo, read through its callbacks.
    eAudioModeOpenRaw = 0x1000,
    // The open finishes later; the open state tells when.
    eAudioModeNonBlocking = 0x10000,
    eAudioModeLowMemory = 0x8000000,
};

enum AudioSampleFormat : int32_t {
    eAudioFormatNone = 0,
    eAudioFormatPcm8 = 1,
    eAudioFormatPcm16 = 2,
};

enum AudioSystemEvent : int32_t {
    // The output library itself ran out of memory (not the host's memory).
    eAudioEventMemoryAllocationFailed = 2,
};

enum AudioChannelEvent : int32_t {
    // The channel played to its end.
    eAudioChannelEnd = 0,
    // The channel lost its voice (argument 1): it was taken for another sound.
    eAudioChannelVirtual = 1,
};
// Called from inside AudioBackend::Update, on the thread that calls it.
using AudioChannelCallback = AudioResult (*)(AudioChannelHandle channel, void* userData, AudioChannelEvent event,
                                             int argument);

// How CreateSound reads what it is given; all zero for a plain file.
struct AudioCreateInfo {
    // eAudioModeOpenMemory: the file's bytes (a wave file, or raw PCM with
    // eAudioModeOpenRaw).
    const void* mpData = nullptr;
    uint32_t mLength = 0;
    // Raw PCM: its layout.
    int32_t mChannels = 0;
    int32_t mDefaultFrequency = 0;
    AudioSampleFormat mFormat = eAudioFormatNone;
    // Bytes of the file skipped before the data.
    uint32_t mFileOffset = 0;
    void* mpUserData = nullptr;
    // Raw PCM from the caller's own stream instead of the host's files.
    AudioFileSource* mpUserFile = nullptr;
    // eAudioModeCreateStream: the reader, the backend's from the call on
    // (also when the call fails).
    AudioStreamReader* mpStream = nullptr;
};

struct AudioInitParams {
    // Channels that play at once (one OpenAL source each).
    int32_t mChannels = 24;
    int32_t mSampleRate = 48000;
};
