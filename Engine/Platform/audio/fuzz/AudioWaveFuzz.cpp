// Reads arbitrary bytes as a sound file: the wave layout, then the whole
// path a sound takes (decode, length, a channel that plays to its end).
#include <cstddef>
#include <cstdint>

#include "Platform/audio/AudioWave.h"
#include "Platform/audio/FakeAudioBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    AudioWave wave;
    if (AudioWave::Parse(data, uint32_t(size), &wave) == eAudioOk &&
        uint64_t(wave.mDataOffset) + wave.mDataBytes > size)
        __builtin_trap();
    static FakeAudioBackend sBackend;
    if (!sBackend.IsInitialized())
        sBackend.Init(AudioInitParams());
    AudioCreateInfo info;
    info.mpData = data;
    info.mLength = uint32_t(size);
    AudioSoundHandle sound = 0;
    if (sBackend.CreateSound("fuzz.wav", eAudioModeOpenMemory, &info, &sound) != eAudioOk)
        return 0;
    uint32_t length = 0;
    sBackend.GetLength(sound, &length);
    AudioChannelHandle channel = 0;
    if (sBackend.PlaySound(sound, false, &channel) == eAudioOk) {
        sBackend.mStepMilliseconds = length + 1;
        sBackend.Update();
    }
    sBackend.ReleaseSound(sound);
    return 0;
}
