#pragma once

#include "core/seams/Swappable.h"

// The steps of the sound system's frame that belong to the sound resources
// and the playing sounds: opening queued sound data and purging idle data
// (forced after the sound library ran out of memory), then updating or
// stopping every playing sound; and, before the library closes, every
// channel and library sound given back. Tests swap in a recorder.
class SoundFrameSteps : public Swappable<SoundFrameSteps> {
public:
    virtual ~SoundFrameSteps() = default;
    virtual void ProcessSoundData(bool forcePurge);
    virtual void UpdateSounds();
    virtual void ReleaseAll();
};
