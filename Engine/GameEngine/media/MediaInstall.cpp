// The media library's part of the composition root (Install/EngineInstall.h):
// the sound system behind the shell's SoundSeam (start-up, frame, shutdown,
// the suspend switch's pause and mute) and the `SoundReverbPreset`
// description, which the scene key "Scene Audio Reverb" takes; the sound
// resource `SoundData` (its handle keyed, mixed and computed like the other
// resource handles) and the playing `Sound` that controllers own; the
// headers of voice lines (`VoiceData`, "vox") and audio files (`AudioData`);
// and the movie player (media/movie/MovieInstall.h). The input room
// (media/input/InputInstall.h) adds its own.
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DCArray.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "media/input/InputInstall.h"
#include "media/input/InputMapper.h"
#include "media/movie/MovieInstall.h"
#include "media/sound/AudioData.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "media/sound/SoundReverbPreset.h"
#include "media/sound/VoiceData.h"
#include "meta/ContainerDescriptions.h"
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
    RegisterMovieTypes();
    GetMetaClassDescription<SoundData>();
    GetMetaClassDescription<Handle<SoundData>>();
    GetMetaClassDescription<DCArray<Handle<SoundData>>>();
    GetMetaClassDescription<Sound>();
    GetMetaClassDescription<VoiceData>();
    GetMetaClassDescription<Handle<VoiceData>>();
    GetMetaClassDescription<AudioData>();
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<AudioData>(), HandleMixerRow<SoundData>(),
                                                          HandleMixerRow<VoiceData>(), HandleMixerRow<InputMapper>(),
                                                          AnimatedValueRow<Handle<SoundData>>()};
    RegisterAnimatedValueRows(kValueRows);
    GetMetaClassDescription<DCArray<Handle<AudioData>>>();
    GetMetaClassDescription<DCArray<Handle<SoundData>>>();
    GetMetaClassDescription<DCArray<KeyframedValue<Handle<SoundData>>::Sample>>();
    RegisterInputTypes();
}

void InstallMedia()
{
    static SoundSystem sSoundSystem;
    sInstalled.Install(sSoundSystem);
    InstallMovies(sInstalled);
    InstallInput(sInstalled);
}

void UninstallMedia()
{
    sInstalled.Uninstall();
}
