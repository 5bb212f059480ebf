// Reads arbitrary bytes as a "vox" voice line: the header and its checks,
// then the decoder over the packets, read whole and in uneven pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/FileInterface_MemBuffer.h"
#include "media/sound/VoiceData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FileInterface_MemBuffer file;
    file.SetBuffer(const_cast<uint8_t*>(data), int(size), 0, false);
    file.SetName("fuzz.vox");
    const char* error = nullptr;
    std::unique_ptr<VoiceData> voice = VoiceData::LoadFrom(&file, &error);
    if (!voice) {
        if (!error)
            __builtin_trap();
        return 0;
    }
    VoiceDecoder decoder;
    if (!voice->InitDecoder(&decoder))
        return 0;
    // Long voices are read in part: the header may claim hours.
    const uint32_t bytes = std::min<uint32_t>(voice->GetPcmSize(), 1u << 18);
    std::vector<uint8_t> pcm(bytes + 1);
    voice->ReadSamples(&decoder, 0, pcm.data(), bytes);
    for (uint32_t at = bytes; at > 0;) {
        const uint32_t step = std::min<uint32_t>(at, 777);
        at -= step;
        voice->ReadSamples(&decoder, at, pcm.data(), step);
    }
    return 0;
}
