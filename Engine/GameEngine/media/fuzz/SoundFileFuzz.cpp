// Reads arbitrary bytes as a sound file through the plain sound
// implementation's readers (our wave reader, Ogg Vorbis, FFmpeg), then gives
// what decoded to the sound library and plays it to its end.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/fuzz/FuzzSoundSystem.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecode.h"
#include "Platform/audio/FakeAudioBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!StartFuzzSoundSystem() || size > UINT32_MAX)
        return 0;
    DecodedSound decoded;
    const char* error = nullptr;
    if (!DecodeSoundBytes(String("fuzz.wav"), data, uint32_t(size), &decoded, &error))
        return 0;
    // A wave's samples lie inside the bytes given; the others in their own block.
    const auto* samples = static_cast<const uint8_t*>(decoded.mpSamples);
    if (!decoded.mpBlock && (samples < data || samples + decoded.mBytes > data + size))
        __builtin_trap();
    const AudioCreateInfo info = decoded.GetCreateInfo();
    AudioBackend& system = *FmodAudio::GetSystem();
    AudioSoundHandle sound = 0;
    if (system.CreateSound("fuzz", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound) != eAudioOk)
        return 0;
    uint32_t length = 0;
    system.GetLength(sound, &length);
    AudioChannelHandle channel = 0;
    if (system.PlaySound(sound, false, &channel) == eAudioOk) {
        static_cast<FakeAudioBackend&>(system).mStepMilliseconds = length + 1;
        system.Update();
    }
    system.ReleaseSound(sound);
    return 0;
}
