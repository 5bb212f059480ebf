#pragma once

#include <cstdint>

// What an audio call answers. The numbers are ours; the sound system prints
// them in its error text.
enum AudioResult : int32_t {
    eAudioOk = 0,
    // A read reached the end of the file with fewer bytes than asked.
    eAudioErrFileEof = 1,
    eAudioErrFileNotFound = 2,
    // The file's data is not a format the layer reads, or it is damaged.
    eAudioErrFormat = 3,
    // The sound is still opening.
    eAudioErrNotReady = 4,
    // The channel was taken for another sound.
    eAudioErrChannelStolen = 5,
    // The handle names nothing (released, ended, or never made).
    eAudioErrInvalidHandle = 6,
    eAudioErrMemory = 7,
    // The call needs Init first.
    eAudioErrUninitialized = 8,
    eAudioErrInvalidParam = 9,
    // The output device could not be opened or set up.
    eAudioErrOutput = 10,
    // Init on a running backend.
    eAudioErrInitialized = 11,
};
