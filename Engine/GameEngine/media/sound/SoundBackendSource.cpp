#include "media/sound/SoundBackendSource.h"

#include "Platform/audio/OpenALBackend.h"

std::unique_ptr<AudioBackend> SoundBackendSource::Create()
{
    return std::make_unique<OpenALBackend>(OpenALBackend::Output::eDevice);
}
