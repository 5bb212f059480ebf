#pragma once

#include "media/sound/SoundData.h"

// The plain implementation: the file decoded whole (SoundFileDecode.h) and
// given to the sound library as PCM in memory, opened in the background as
// the library's other opens are.
class SoundDataFmodImpl : public SoundDataImpl {
public:
    // Loop normal, 2D, software mixing, non-blocking, low memory.
    static constexpr uint32_t kOpenMode = 0x0801004A;

    using SoundDataImpl::SoundDataImpl;
    void Open(const String& name, uint32_t flags) override;
};
