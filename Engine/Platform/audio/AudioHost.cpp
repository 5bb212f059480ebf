/*
 * Gives a host that overrides nothing working defaults: heap memory from malloc and free, and a
 * file system in which every open fails.
 */
#include "Platform/audio/AudioHost.h"

#include <cstdlib>

void* AudioHost::Alloc(size_t size)
{
    return std::malloc(size);
}

void AudioHost::Free(void* block)
{
    std::free(block);
}

AudioResult AudioHost::FileOpen(const char*, uint32_t* size, void** handle)
{
    // Outputs are cleared on failure too, and either pointer may be null.
    if (size)
        *size = 0;
    if (handle)
        *handle = nullptr;
    return eAudioErrFileNotFound;
}

AudioResult AudioHost::FileClose(void*)
{
    return eAudioOk;
}

AudioResult AudioHost::FileRead(void*, void*, uint32_t, uint32_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    return eAudioErrFileEof;
}

AudioResult AudioHost::FileSeek(void*, uint32_t)
{
    return eAudioOk;
}

AudioResult AudioHost::OnSystemEvent(AudioSystemEvent)
{
    return eAudioOk;
}
