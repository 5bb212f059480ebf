#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Platform/audio/AudioBackend.h"

// The process-wide sound system: one sound library (AudioBackend, OpenAL
// Soft in a game), four channel groups under its master group, a fixed
// memory pool the library's own buffers come from, its file access through
// the engine's file system, the volumes and the per-frame step. Main thread
// only, but for the memory and file callbacks, which the library may call
// from any thread.
//
// The volume factors are the engine's: a group plays at the product of its
// preference volume and mix (GameEngine::GetAudioLevel, set by the
// preference callbacks, unchecked) and its scene level (SceneAudioSettings,
// set by the scene keys, negatives ignored there).
//
// When the library cannot start (no output device), Initialize still
// answers true after one "Sound" line, and every call that needs the library
// does nothing or answers its default: the game runs silent.
class FmodAudio {
public:
    enum ChannelClass : int {
        eMaster,
        eVoice,
        eSoundEffects,
        eMusic,
        eAmbient,
        eClassCount,
    };

    static constexpr int kPoolSize = 0xF00000;
    static constexpr int kMemoryBudget = 0xC00000;
    static constexpr int kChannelCount = 24;
    static constexpr int kSampleRate = 48000;

    // Starts the library over a new pool; true in every case. A running
    // system is left as it is.
    static bool Initialize();
    static void Update();
    // Stops the library and gives the pool back; the reverb choice stays.
    static void Shutdown();
    static bool IsRunning() { return spSystem != nullptr; }

    // Ends any mute hold, then mutes or unmutes the master group.
    static void SetMasterMute(bool mute);
    // Pauses or resumes every channel that plays.
    static void PauseAllSounds(bool pause);
    // Mutes the master group for the next `frames` updates, then puts its
    // earlier state back; a hold already running is only made longer.
    static void MuteForFrames(int frames);
    // Forgets the hold without touching the master group.
    static void CancelMuteHold();
    static int GetMuteHoldLevel() { return sMuteHoldLevel; }
    static void SetMasterVolume(float volume);
    // 1.0 when the system does not run.
    static float GetMasterVolume();
    static void SetMasterPaused(bool paused);
    static bool IsMasterPaused();
    static bool IsMasterMuted();

    // "FMOD_ERR(0x%08X)" in one buffer that the next call overwrites.
    static const char* ErrorText(int32_t result);
    static int GetPoolSize() { return kPoolSize; }
    static int GetMemoryBudget() { return kMemoryBudget; }
    // Bytes the library holds in the pool now (0 when not running).
    static int GetMemoryUsed();

    // The product of a class's three factors.
    static float GetClassVolume(ChannelClass channelClass);
    // The preset the global reverb plays; a number outside the presets is ignored.
    static int GetReverbPresetIndex() { return sReverbPresetIndex; }
    static void SetReverbPresetIndex(int index);
    // "Lang Respect Volume Contribution".
    static bool GetVoiceUsesContribution();
    // Set by an allocation failure until the end of the next Update.
    static bool IsOutOfMemory() { return sbOutOfMemory.load(); }

    // The library and its groups, null while not running.
    static AudioBackend* GetSystem() { return spSystem.get(); }
    static AudioGroupHandle GetGroup(ChannelClass channelClass);

    // Locks shared with the playing sounds and the speech decoder.
    static std::recursive_mutex& GetSoundLock() { return sSoundLock; }
    static std::mutex& GetVoiceDataLock() { return sVoiceDataLock; }
    static std::mutex& GetVoiceOpenLock() { return sVoiceOpenLock; }

    // The library's file callbacks, over the engine's file system, on any
    // thread; each clears the calling thread's current directory before it
    // returns.
    static AudioResult FileOpen(const char* name, uint32_t* size, void** handle);
    static AudioResult FileClose(void* handle);
    static AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead);
    static AudioResult FileSeek(void* handle, uint32_t position);

    // The library's memory, from the pool, on any thread.
    static void* PoolAlloc(size_t size);
    static void* PoolRealloc(void* block, size_t size);
    static void PoolFree(void* block);
    // The library's word that it ran out of memory itself.
    static AudioResult OnSystemEvent(AudioSystemEvent event);
    // What the library is given of the engine: the calls above.
    static AudioHost& GetHost();

    static constexpr const char* kOutOfMemoryText = "FMOD has run out of memory!\n";

private:
    static void ReportOutOfMemory();
    static void ApplyVolumes();
    static void FollowSceneReverb();

    static inline std::unique_ptr<AudioBackend> spSystem;
    static inline AudioGroupHandle sGroups[eClassCount] = {};
    static inline void* spMemoryBlock = nullptr;
    static inline std::atomic<bool> sbOutOfMemory{false};
    static inline int sMuteHoldLevel = -1;
    static inline bool sbMuteHoldSaved = false;
    static inline int sReverbPresetIndex = 0;
    // The preset the library's reverb holds, -1 before the first frame.
    static inline int sAppliedReverbPreset = -1;
    static inline int sLastScenePreset = 0;
    static inline std::recursive_mutex sSoundLock;
    static inline std::mutex sVoiceDataLock;
    static inline std::mutex sVoiceOpenLock;
};
