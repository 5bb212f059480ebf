#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/audio/AudioTypes.h"

// Files a backend reads. Every call may come from any thread.
class AudioFileSource {
public:
    virtual ~AudioFileSource() = default;
    // Opens `name` for reading: its size and a handle for the other calls.
    virtual AudioResult FileOpen(const char* name, uint32_t* size, void** handle) = 0;
    virtual AudioResult FileClose(void* handle) = 0;
    // Reads up to `size` bytes; a short read answers eAudioErrFileEof.
    virtual AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) = 0;
    // Seeks to a position from the start.
    virtual AudioResult FileSeek(void* handle, uint32_t position) = 0;
};

// What a backend asks of the program that uses it: memory for its own
// buffers (decoded samples), the files it opens by name, and a word when the
// library beneath it runs out of memory. Memory and files on any thread.
// The default host takes memory from the C library's heap and has no files.
class AudioHost : public AudioFileSource {
public:
    virtual void* Alloc(size_t size);
    virtual void Free(void* block);
    AudioResult FileOpen(const char* name, uint32_t* size, void** handle) override;
    AudioResult FileClose(void* handle) override;
    AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) override;
    AudioResult FileSeek(void* handle, uint32_t position) override;
    virtual AudioResult OnSystemEvent(AudioSystemEvent event);
};
