#pragma once

#include "core/seams/Seam.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"

class PlaybackController;

// The sound system (`FmodAudio`): what the shell and the scenes need of it.
// The stand-in plays nothing.
class SoundSeam : public Seam<SoundSeam> {
public:
    // False: no sound device; start-up then ends the process through the
    // platform's fatal error 2.
    virtual bool Initialize() { return true; }
    virtual void Update() {}
    virtual void Shutdown() {}
    virtual void PauseAllSounds(bool /*pause*/) {}
    virtual void SetMasterMute(bool /*mute*/) {}
    // The description of `SoundReverbPreset` (the scene key "Scene Audio
    // Reverb"); null while no such type exists.
    virtual MetaClassDescription* GetSoundReverbPresetDescription() { return nullptr; }
    // The description of `SoundData` (voice handles bind to it); null while
    // no such type exists.
    virtual MetaClassDescription* GetSoundDataDescription() { return nullptr; }
    // The description of `Handle<SoundData>` (a line's voice member); the
    // stand-in's plain handle keeps the stored name while no sound loads.
    virtual MetaClassDescription* GetSoundDataHandleDescription() { return GetMetaClassDescription<HandleBase>(); }
    // The length in seconds of the sound the handle names, loading it on
    // demand; negative when no sound can be had. The stand-in has none.
    virtual float GetSoundLength(const HandleBase& /*sound*/) { return -1.0f; }
    // The description of `DCArray<Handle<SoundData>>` (the footstep sound
    // list key); null while no such type exists.
    virtual MetaClassDescription* GetSoundDataHandleArrayDescription() { return nullptr; }
    // Whether the handle yields a sound, loaded now when it can be.
    virtual bool LoadSound(const HandleBase& /*sound*/) { return false; }
    // Loads the sound, marks it to keep its data while nothing plays it (a
    // sample, never a stream) and opens it; false when it yields no sound.
    virtual bool PreloadSound(const HandleBase& /*sound*/) { return false; }
    // Closes the sound when it is loaded; a sound kept open stays open.
    virtual void CloseSound(const HandleBase& /*sound*/) {}
    // A new sound of the handle's data, played by the controller and owned by
    // it (anonymous object data), so it ends with the controller; false when
    // the handle yields no sound.
    virtual bool AttachSoundToController(const HandleBase& /*sound*/, PlaybackController& /*controller*/)
    {
        return false;
    }
};
