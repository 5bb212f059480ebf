// Reads arbitrary bytes as an "aud" audio file: the header, then the Ogg
// Vorbis reader at the data offset it gives.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "filesys/FileInterface_MemBuffer.h"
#include "media/fuzz/FuzzSoundSystem.h"
#include "media/sound/AudioData.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundFileDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!StartFuzzSoundSystem() || size > (1u << 24))
        return 0;
    FileInterface_MemBuffer file;
    file.SetBuffer(const_cast<uint8_t*>(data), int(size), 0, false);
    file.SetName("fuzz.aud");
    const char* error = nullptr;
    std::unique_ptr<AudioData> audio = AudioData::LoadFrom(&file, &error);
    if (!audio)
        return 0;
    const int offset = audio->GetDataOffset();
    if (offset < 0 || audio->GetDataSize() <= 0 || size_t(offset) + size_t(audio->GetDataSize()) != size)
        __builtin_trap();
    DecodedSound decoded;
    DecodeVorbis(data + offset, uint32_t(audio->GetDataSize()), &decoded, &error);
    return 0;
}
