/*
 * Hands the sound system a new OpenAL backend on the device output, after an optional redirect to
 * a wave file named in the environment; a redirect that fails is only printed.
 */
#include "media/sound/SoundBackendSource.h"

#include <cstdlib>
#include <string>

#include "core/console/ConsoleBase.h"
#include "Platform/audio/AudioWaveFileOutput.h"
#include "Platform/audio/OpenALBackend.h"

std::unique_ptr<AudioBackend> SoundBackendSource::Create()
{
    // Tests listen to a headless run through the wave writer.
    if (const char* wave = std::getenv("VELMORA_AUDIO_WAVE_FILE"); wave && *wave) {
        std::string error;
        if (!UseWaveFileOutput(wave, &error))
            ConsolePrintf(0, "Sound", "Sound: VELMORA_AUDIO_WAVE_FILE is not used: %s\n", error.c_str());
    }
    return std::make_unique<OpenALBackend>(OpenALBackend::Output::eDevice);
}
