/*
 * Opens an Ogg Vorbis file that sits behind a header: the header is loaded first, and its data
 * offset says where the sound begins, for a stream and for a whole decode alike.
 */
#include "media/sound/SoundDataAudImpl.h"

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
    // Without a header neither branch runs: the sound stays 0 and FinishOpen reports the failure.
    if (header && mbStream)
        sound = CreateStreamedSound(name, header->GetDataOffset(), kOpenMode, this, &error);
    else if (header && DecodeVorbisFileAt(name, header->GetDataOffset(), &decoded, &error))
        sound = CreateDecodedSound(name, decoded, kOpenMode, this, &error);
    FinishOpen("SoundDataAudImpl::Open", name, sound, error);
}
