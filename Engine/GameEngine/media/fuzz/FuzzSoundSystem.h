#pragma once

#include <memory>

#include "core/seams/Swappable.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundBackendSource.h"
#include "Platform/audio/FakeAudioBackend.h"

// The sound system over a fake device, started once for a fuzz target (the
// decoders take their samples from its pool).
inline bool StartFuzzSoundSystem()
{
    class FakeSource : public SoundBackendSource {
    public:
        std::unique_ptr<AudioBackend> Create() override { return std::make_unique<FakeAudioBackend>(); }
    };
    static FakeSource sSource;
    static ScopedSwap<SoundBackendSource> sInstall(&sSource);
    static const bool sStarted = FmodAudio::Initialize();
    return sStarted;
}
