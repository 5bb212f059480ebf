#pragma once

#include <memory>

#include "core/seams/Swappable.h"
#include "Platform/audio/AudioBackend.h"

// Where the sound system takes its sound library from at each start: OpenAL
// Soft on the system's output. Tests swap in a fake or a loopback device.
class SoundBackendSource : public Swappable<SoundBackendSource> {
public:
    virtual ~SoundBackendSource() = default;
    // Null: no sound library at all (the game runs silent).
    virtual std::unique_ptr<AudioBackend> Create();
};
