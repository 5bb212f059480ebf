#include "media/sound/SoundDataAudImpl.h"

#include "core/console/ConsoleBase.h"
#include "media/sound/AudioData.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecode.h"

void SoundDataAudImpl::Open(const String& name, uint32_t flags)
{
    ReleaseSound();
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system)
        return;
    mbStream = (flags & SoundData::eForceStream) || !(flags & SoundData::eSample);
    const char* error = nullptr;
    AudioSoundHandle sound = 0;
    // Headers differ in length (they hold a name): each file is read at its own.
    const std::unique_ptr<AudioData> header = AudioData::Load(name, &error);
    DecodedSound decoded;
    if (header && DecodeVorbisFileAt(name, header->GetDataOffset(), &decoded, &error)) {
        AudioCreateInfo info = decoded.GetCreateInfo();
        info.mpUserData = this;
        const AudioResult result =
            system->CreateSound(name.c_str(), kOpenMode | eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound);
        if (result != eAudioOk)
            error = FmodAudio::ErrorText(result);
    }
    if (!sound && !mpOwner->mbFailureShown)
        ConsolePrintf(0, "Sound", "SoundDataAudImpl::Open: Failed to create %s (%s)\n", name.c_str(),
                      error ? error : "no sound");
    mpOwner->mbFailureShown = !sound;
    SetSound(sound);
}
