#include "media/sound/SoundDataFmodImpl.h"

#include "core/console/ConsoleBase.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecode.h"

void SoundDataFmodImpl::Open(const String& name, uint32_t flags)
{
    ReleaseSound();
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system)
        return;
    mbStream = (flags & SoundData::eForceStream) || !(flags & SoundData::eSample);
    DecodedSound decoded;
    const char* error = nullptr;
    AudioSoundHandle sound = 0;
    if (DecodeSoundFile(name, &decoded, &error)) {
        AudioCreateInfo info = decoded.GetCreateInfo();
        info.mpUserData = this;
        const AudioResult result =
            system->CreateSound(name.c_str(), kOpenMode | eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound);
        if (result != eAudioOk)
            error = FmodAudio::ErrorText(result);
    }
    if (!sound && !mpOwner->mbFailureShown)
        ConsolePrintf(0, "Sound", "SoundDataFmodImpl::Open: Failed to create %s (%s)\n", name.c_str(),
                      error ? error : "no sound");
    mpOwner->mbFailureShown = !sound;
    SetSound(sound);
}
