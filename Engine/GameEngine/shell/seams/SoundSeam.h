#pragma once

#include "core/seams/Seam.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"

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
};
