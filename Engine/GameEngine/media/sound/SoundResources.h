#pragma once

#include "core/seams/Swappable.h"

class HandleBase;
class MetaClassDescription;
class PlaybackController;

// The sound files as the libraries that name them see them (voice lines,
// footsteps, timed texts): their types, their lengths, loading and keeping
// one, and playing one under a controller. Its own bodies are the sound
// system's; a test of a library above swaps in sounds known by name.
class SoundResources : public Swappable<SoundResources> {
public:
    virtual ~SoundResources() = default;

    // `SoundData`, `Handle<SoundData>` (a line's voice member) and
    // `DCArray<Handle<SoundData>>` (the footstep sound list key).
    virtual MetaClassDescription* GetSoundDataDescription();
    virtual MetaClassDescription* GetSoundDataHandleDescription();
    virtual MetaClassDescription* GetSoundDataHandleArrayDescription();
    // The length in seconds of the sound the handle names, loading it on
    // demand; negative when no sound can be had.
    virtual float GetSoundLength(const HandleBase& sound);
    // Whether the handle yields a sound, loaded now when it can be.
    virtual bool LoadSound(const HandleBase& sound);
    // Loads the sound, marks it to keep its data while nothing plays it (a
    // sample, never a stream) and opens it; false when it yields no sound.
    virtual bool PreloadSound(const HandleBase& sound);
    // Closes the sound when it is loaded; a sound kept open stays open.
    virtual void CloseSound(const HandleBase& sound);
    // A new sound of the handle's data, played by the controller and owned by
    // it (anonymous object data), so it ends with the controller; false when
    // the handle yields no sound.
    virtual bool AttachSoundToController(const HandleBase& sound, PlaybackController& controller);
};
