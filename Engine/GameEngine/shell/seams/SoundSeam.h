#pragma once

#include "shell/seams/Seam.h"

// The sound system (`FmodAudio`).
class SoundSeam : public Seam<SoundSeam> {
public:
    // False: no sound device; start-up then ends the process through the
    // platform's fatal error 2.
    virtual bool Initialize() { return true; }
    virtual void Update() {}
    virtual void Shutdown() {}
    virtual void PauseAllSounds(bool /*pause*/) {}
    virtual void SetMasterMute(bool /*mute*/) {}
};
