/*
 * Opens a sound file that has no header of its own to skip, so a stream starts at offset 0.
 */
#include "media/sound/SoundDataFmodImpl.h"

#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecode.h"
#include "media/sound/SoundStreamReader.h"

void SoundDataFmodImpl::Open(const String& name, uint32_t flags)
{
    ReleaseSound();
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system)
        return;
    // Records what the flags ask for: it stays true even when ShouldStreamSoundFile refuses the
    // name and the file is decoded whole.
    mbStream = (flags & SoundData::eForceStream) || !(flags & SoundData::eSample);
    DecodedSound decoded;
    const char* error = nullptr;
    AudioSoundHandle sound = 0;
    // A stream opens and decodes on the library's loader thread; the rest is
    // decoded whole here.
    if (mbStream && ShouldStreamSoundFile(name))
        sound = CreateStreamedSound(name, 0, kOpenMode, this, &error);
    else if (DecodeSoundFile(name, &decoded, &error))
        sound = CreateDecodedSound(name, decoded, kOpenMode, this, &error);
    FinishOpen("SoundDataFmodImpl::Open", name, sound, error);
}
