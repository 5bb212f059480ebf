/*
 * Starts, steps and stops the sound library for the game. Initialize lays out the memory pool,
 * creates the library with a host object that forwards its memory and file requests back here, and
 * builds the channel groups. Each Update counts down a timed mute, passes on a changed reverb
 * choice, sets the group volumes, steps the library and then runs the engine's own sound steps.
 * Shutdown goes the other way, with the pool last because the library's memory lies in it.
 */
#include "media/sound/FmodAudio.h"

#include <algorithm>
#include <cstdio>

#include "core/console/ConsoleBase.h"
#include "core/console/PlatformDebugOutput.h"
#include "core/memory/Heap.h"
#include "core/memory/TlsfHeap.h"
#include "media/sound/ReverbPresets.h"
#include "media/sound/SoundBackendSource.h"
#include "media/sound/SoundFrameSteps.h"
#include "scene/modules/SceneAudioSettings.h"
#include "shell/GameEngine.h"

namespace {

// The pool lives from program start; each Initialize lays it over a new block.
TlsfHeap sPool;
// Guards sPool, which library threads reach through the host. It is not recursive, so nothing
// called while it is held may allocate from the pool, ReportOutOfMemory included.
std::mutex sAllocatorLock;

// The groups in the order they are made and added to the master group.
struct GroupRow {
    FmodAudio::ChannelClass mClass;
    const char* mpName;
};
// The master group has no row because the library supplies it. Each row names its class, so the
// order need not match the enum.
constexpr GroupRow kGroupRows[] = {
    {FmodAudio::eVoice, "voice"},
    {FmodAudio::eMusic, "music"},
    {FmodAudio::eAmbient, "ambient"},
    {FmodAudio::eSoundEffects, "sfx"},
};

// The volume factors of each class: preference volume, preference mix, scene.
struct FactorRow {
    GameEngine::AudioLevel mVolume;
    GameEngine::AudioLevel mMix;
    float SceneAudioSettings::*mpScene;
};
// Indexed directly by ChannelClass, so the rows must keep the enum's order: eVoice is 1 and takes
// the second row.
constexpr FactorRow kFactors[FmodAudio::eClassCount] = {
    {GameEngine::eVolumeMaster, GameEngine::eAudioMixMaster, &SceneAudioSettings::mMaster},
    {GameEngine::eVolumeVoice, GameEngine::eAudioMixVoice, &SceneAudioSettings::mVoice},
    {GameEngine::eVolumeSound, GameEngine::eAudioMixSound, &SceneAudioSettings::mSFX},
    {GameEngine::eVolumeMusic, GameEngine::eAudioMixMusic, &SceneAudioSettings::mMusic},
    {GameEngine::eVolumeAmbient, GameEngine::eAudioMixAmbient, &SceneAudioSettings::mAmbient},
};

// What the library asks of the engine: the pool, the file system, and word
// of its own memory failures.
class EngineAudioHost : public AudioHost {
public:
    void* Alloc(size_t size) override { return FmodAudio::PoolAlloc(size); }
    void Free(void* block) override { FmodAudio::PoolFree(block); }
    AudioResult FileOpen(const char* name, uint32_t* size, void** handle) override
    {
        return FmodAudio::FileOpen(name, size, handle);
    }
    AudioResult FileClose(void* handle) override { return FmodAudio::FileClose(handle); }
    AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) override
    {
        return FmodAudio::FileRead(handle, buffer, size, bytesRead);
    }
    AudioResult FileSeek(void* handle, uint32_t position) override { return FmodAudio::FileSeek(handle, position); }
    AudioResult OnSystemEvent(AudioSystemEvent event) override { return FmodAudio::OnSystemEvent(event); }
};

EngineAudioHost sHost;

} // namespace

AudioHost& FmodAudio::GetHost()
{
    return sHost;
}

bool FmodAudio::Initialize()
{
    // The block marks an earlier start. If the library failed then, the block is still held and
    // later calls stop here until Shutdown; if the block itself was refused, the next call tries
    // again.
    if (spMemoryBlock)
        return true;
    spMemoryBlock = Heap::Alloc(kPoolSize);
    if (!spMemoryBlock) {
        ConsolePrintf(0, "Sound", "Sound: no memory for the sound pool; the game runs without sound\n");
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(sAllocatorLock);
        sPool.Initialize(spMemoryBlock, static_cast<char*>(spMemoryBlock) + kPoolSize);
    }
    std::unique_ptr<AudioBackend> system = SoundBackendSource::Get().Create();
    if (!system) {
        ConsolePrintf(0, "Sound", "Sound: no sound library; the game runs without sound\n");
        return true;
    }
    // Before Init, so that what the library asks of its host while starting already reaches the
    // pool.
    system->SetHost(&sHost);
    AudioInitParams params;
    params.mChannels = kChannelCount;
    params.mSampleRate = kSampleRate;
    if (const AudioResult result = system->Init(params); result != eAudioOk) {
        ConsolePrintf(0, "Sound", "Sound: the sound device could not be opened (%s); the game runs without sound\n",
                      ErrorText(result));
        return true;
    }
    spSystem = std::move(system);
    // The new library has been given no preset yet; -1 differs from the starting choice of 0, so
    // the next Update sends one.
    sAppliedReverbPreset = -1;
    sGroups[eMaster] = spSystem->GetMasterGroup();
    for (const GroupRow& row : kGroupRows)
        spSystem->CreateGroup(row.mpName, &sGroups[row.mClass]);
    for (const GroupRow& row : kGroupRows)
        spSystem->AddGroup(sGroups[eMaster], sGroups[row.mClass]);
    return true;
}

void FmodAudio::Update()
{
    // A hold of 2 goes to 1, then 0, and the third update restores the saved state; -1 means no
    // hold. The flag is passed by value, so SetMasterMute may clear it on the way.
    if (sMuteHoldLevel > 0)
        --sMuteHoldLevel;
    else if (sMuteHoldLevel == 0)
        SetMasterMute(sbMuteHoldSaved);
    FollowSceneReverb();
    if (spSystem) {
        // The effect is converted when the choice changes, not every frame.
        if (sAppliedReverbPreset != sReverbPresetIndex) {
            spSystem->SetReverbProperties(ReverbPresets::ToEfx(ReverbPresets::Get(sReverbPresetIndex)));
            sAppliedReverbPreset = sReverbPresetIndex;
        }
        ApplyVolumes();
        // The channels' end callbacks run in here.
        spSystem->Update();
    }
    // A failure before this point forces the purge; one after it is forgotten.
    SoundFrameSteps::Get().ProcessSoundData(sbOutOfMemory.load());
    SoundFrameSteps::Get().UpdateSounds();
    sbOutOfMemory = false;
}

void FmodAudio::Shutdown()
{
    // Sounds and data hold the library's handles, which die with it.
    SoundFrameSteps::Get().ReleaseAll();
    if (spSystem) {
        for (const GroupRow& row : kGroupRows)
            spSystem->ReleaseGroup(sGroups[row.mClass]);
        spSystem->Close();
        // Destroyed while the pool still stands, since its last frees come back through PoolFree.
        spSystem.reset();
    }
    std::fill(std::begin(sGroups), std::end(sGroups), AudioGroupHandle(0));
    sbOutOfMemory = false;
    if (spMemoryBlock) {
        std::lock_guard<std::mutex> lock(sAllocatorLock);
        // An empty pool takes the old one's place before the block is freed, so a later PoolAlloc
        // finds it uninitialized and answers null.
        sPool = TlsfHeap();
        Heap::Free(spMemoryBlock);
        spMemoryBlock = nullptr;
    }
}

void FmodAudio::ApplyVolumes()
{
    spSystem->SetGroupVolume(sGroups[eMaster], GetClassVolume(eMaster));
    for (const GroupRow& row : kGroupRows)
        spSystem->SetGroupVolume(sGroups[row.mClass], GetClassVolume(row.mClass));
}

float FmodAudio::GetClassVolume(ChannelClass channelClass)
{
    const FactorRow& row = kFactors[channelClass];
    // Preference 0.8, mix 0.5 and scene level 1.0 give 0.4. For the other classes the master's
    // factors are not included; ApplyVolumes puts those on the master group.
    return GameEngine::GetAudioLevel(row.mVolume) * GameEngine::GetAudioLevel(row.mMix) *
           (SceneAudioSettings::Get().*row.mpScene);
}

AudioGroupHandle FmodAudio::GetGroup(ChannelClass channelClass)
{
    return sGroups[channelClass];
}

bool FmodAudio::GetVoiceUsesContribution()
{
    return GameEngine::GetLangRespectVolumeContribution();
}

// ---- reverb ----

void FmodAudio::SetReverbPresetIndex(int index)
{
    if (ReverbPresets::IsValidIndex(index))
        sReverbPresetIndex = index;
}

// The scenes keep the last value any scene's key took; a new one is the
// choice, unless it names no preset.
void FmodAudio::FollowSceneReverb()
{
    const int scenePreset = SceneAudioSettings::Get().mReverbPreset;
    if (scenePreset == sLastScenePreset)
        return;
    // Remembered even when it names no preset, so it is tried once. A choice made through
    // SetReverbPresetIndex stands until the scene value next changes.
    sLastScenePreset = scenePreset;
    SetReverbPresetIndex(scenePreset);
}

// ---- master group ----

void FmodAudio::SetMasterMute(bool mute)
{
    CancelMuteHold();
    if (spSystem)
        spSystem->SetGroupMute(sGroups[eMaster], mute);
}

void FmodAudio::CancelMuteHold()
{
    sbMuteHoldSaved = false;
    sMuteHoldLevel = -1;
}

void FmodAudio::MuteForFrames(int frames)
{
    // With 5 frames left, a request for 3 keeps 5 and one for 8 makes it 8. The saved state is
    // left alone, as reading it now would record the hold's own mute.
    if (sMuteHoldLevel >= 0) {
        sMuteHoldLevel = std::max(sMuteHoldLevel, frames);
        return;
    }
    const bool wasMuted = IsMasterMuted();
    SetMasterMute(true);
    // Set after SetMasterMute, which cancels any hold and would wipe both values.
    sbMuteHoldSaved = wasMuted;
    sMuteHoldLevel = frames;
}

void FmodAudio::PauseAllSounds(bool pause)
{
    if (spSystem)
        spSystem->SetAllChannelsPaused(pause);
}

void FmodAudio::SetMasterVolume(float volume)
{
    // Lasts until the next Update, where ApplyVolumes sets the master group from its factors
    // again.
    if (spSystem)
        spSystem->SetGroupVolume(sGroups[eMaster], volume);
}

float FmodAudio::GetMasterVolume()
{
    float volume = 1.0f;
    if (spSystem)
        spSystem->GetGroupVolume(sGroups[eMaster], &volume);
    return volume;
}

void FmodAudio::SetMasterPaused(bool paused)
{
    if (spSystem)
        spSystem->SetGroupPaused(sGroups[eMaster], paused);
}

bool FmodAudio::IsMasterPaused()
{
    bool paused = false;
    if (spSystem)
        spSystem->GetGroupPaused(sGroups[eMaster], &paused);
    return paused;
}

bool FmodAudio::IsMasterMuted()
{
    bool muted = false;
    if (spSystem)
        spSystem->GetGroupMute(sGroups[eMaster], &muted);
    return muted;
}

const char* FmodAudio::ErrorText(int32_t result)
{
    static char sText[32];
    // The cast prints a negative result as its 32-bit pattern: -1 gives FMOD_ERR(0xFFFFFFFF).
    std::snprintf(sText, sizeof(sText), "FMOD_ERR(0x%08X)", static_cast<unsigned>(result));
    return sText;
}

int FmodAudio::GetMemoryUsed()
{
    int used = 0;
    if (spSystem)
        spSystem->GetMemoryStats(&used, nullptr);
    return used;
}

// ---- memory ----

void FmodAudio::ReportOutOfMemory()
{
    PlatformDebugOutput(kOutOfMemoryText);
    sbOutOfMemory = true;
}

void* FmodAudio::PoolAlloc(size_t size)
{
    std::lock_guard<std::mutex> lock(sAllocatorLock);
    void* block = sPool.IsInitialized() ? sPool.Alloc(size) : nullptr;
    if (!block)
        ReportOutOfMemory();
    return block;
}

void* FmodAudio::PoolRealloc(void* block, size_t size)
{
    std::lock_guard<std::mutex> lock(sAllocatorLock);
    void* resized = sPool.IsInitialized() ? sPool.Realloc(block, size) : nullptr;
    // A null answer to size 0 does not count as a failure.
    if (!resized && size != 0)
        ReportOutOfMemory();
    return resized;
}

void FmodAudio::PoolFree(void* block)
{
    std::lock_guard<std::mutex> lock(sAllocatorLock);
    sPool.Free(block);
}

AudioResult FmodAudio::OnSystemEvent(AudioSystemEvent event)
{
    // Other events are ignored, and the library is answered eAudioOk either way.
    if (event == eAudioEventMemoryAllocationFailed)
        ReportOutOfMemory();
    return eAudioOk;
}
