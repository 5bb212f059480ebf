#pragma once

#include <cstdint>

// A sound read as it plays: the backend's loader thread opens it and decodes
// a few chunks ahead of the channel that plays it; the whole file is never
// held. Every call comes from the loader thread, one at a time; the reader
// may be destroyed on either thread, after its last call has returned.
struct AudioStreamFormat {
    // 1 or 2: a reader down-mixes anything wider (AudioDownmix.h).
    int32_t mChannels = 0;
    int32_t mFrequency = 0;
    // Frames in one pass; 0 while unknown.
    uint64_t mFrames = 0;
};

class AudioStreamReader {
public:
    virtual ~AudioStreamReader() = default;
    // Opens the source; false when it cannot be played.
    virtual bool Open(AudioStreamFormat* format) = 0;
    // Up to `frames` interleaved 16-bit frames: the count read, 0 at the end
    // of the pass, negative when the data is damaged.
    virtual int Read(int16_t* out, int frames) = 0;
    // To a frame of the pass (0 rewinds); false when it cannot.
    virtual bool Seek(uint64_t frame) = 0;
};
