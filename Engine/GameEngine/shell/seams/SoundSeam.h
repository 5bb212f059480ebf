#pragma once

#include "core/seams/Seam.h"

class MetaClassDescription;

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
};
