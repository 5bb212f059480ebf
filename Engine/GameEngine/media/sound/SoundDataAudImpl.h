#pragma once

#include "media/sound/SoundData.h"

// Audio files ("aud"): Ogg Vorbis behind a serialized header. Each file is
// opened at its own header's end, decoded whole and given to the sound
// library as PCM in memory.
class SoundDataAudImpl : public SoundDataImpl {
public:
    // Loop normal, 2D, software mixing, non-blocking, low memory.
    static constexpr uint32_t kOpenMode = 0x0801004A;

    using SoundDataImpl::SoundDataImpl;
    void Open(const String& name, uint32_t flags) override;
};
