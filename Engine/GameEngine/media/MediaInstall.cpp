// The media library's part of the composition root (Install/EngineInstall.h):
// the sound system behind the shell's SoundSeam (start-up, frame, shutdown,
// the suspend switch's pause and mute) and the `SoundReverbPreset`
// description, which the scene key "Scene Audio Reverb" takes. The input
// room (media/input/InputInstall.h) adds its own.
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "media/input/InputInstall.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundReverbPreset.h"
#include "meta/GetMetaClassDescription.h"
#include "shell/seams/SoundSeam.h"

namespace {

class SoundSystem : public SoundSeam {
public:
    bool Initialize() override { return FmodAudio::Initialize(); }
    void Update() override { FmodAudio::Update(); }
    void Shutdown() override { FmodAudio::Shutdown(); }
    void PauseAllSounds(bool pause) override { FmodAudio::PauseAllSounds(pause); }
    void SetMasterMute(bool mute) override { FmodAudio::SetMasterMute(mute); }
    MetaClassDescription* GetSoundReverbPresetDescription() override
    {
        return GetMetaClassDescription<SoundReverbPreset>();
    }
};

LibraryInstall sInstalled;

} // namespace

void RegisterMediaTypes()
{
    GetMetaClassDescription<SoundReverbPreset>();
    RegisterInputTypes();
}

void InstallMedia()
{
    static SoundSystem sSoundSystem;
    sInstalled.Install(sSoundSystem);
    InstallInput(sInstalled);
}

void UninstallMedia()
{
    sInstalled.Uninstall();
}
