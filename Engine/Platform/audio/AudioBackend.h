#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/audio/AudioHost.h"
#include "Platform/audio/AudioReverbEfx.h"
#include "Platform/audio/AudioStreamLoader.h"
#include "Platform/audio/AudioTypes.h"

// The sound library as the sound system calls it: a system with channel
// groups under one master group, sounds opened from files, memory or raw
// PCM, channels that play them, one global reverb and memory statistics.
// This class keeps the bookkeeping every backend shares (handles, group
// volumes, mute and pause, loop counts, end callbacks, the samples in the
// memory callbacks' blocks, the streams and their loader thread) and makes
// the same checks for all; a backend only drives its voices (the protected
// hooks). Main thread only, except the memory statistics.
//
// Loop counts: 0 plays once, n plays n more times after the first and stops,
// -1 loops for ever. A streamed sound (eAudioModeCreateStream) is decoded a
// few chunks ahead by the loader thread and plays on one channel at a time;
// its open finishes on that thread (the open state tells when); a frame only
// hands over chunks that are ready and never waits for the decoder.
//
// What a channel is heard at: its own volume times the volume of its group
// and of every group above it (a muted group counts 0); it is paused when it
// or any group above it is paused. Changes reach the voice at once.
class AudioBackend {
public:
    virtual ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // ---- before Init ----
    // The host stays the backend's until it is destroyed or given another;
    // null: the default host (AudioHost.h).
    void SetHost(AudioHost* host);

    // Opens the output and makes the master group. Fails with eAudioErrOutput
    // when the device cannot be opened; the backend is then as before.
    AudioResult Init(const AudioInitParams& params);
    bool IsInitialized() const { return mbInitialized; }
    // Ends every channel (no callbacks), frees sounds and groups, closes the output.
    void Close();
    // Finds the channels that ended and calls their callbacks; advances a
    // virtual clock where the backend has one.
    AudioResult Update();

    // ---- groups ----
    AudioGroupHandle GetMasterGroup() const { return mbInitialized ? kMasterGroup : 0; }
    AudioResult CreateGroup(const char* name, AudioGroupHandle* group);
    // A group under another; a group has one parent.
    AudioResult AddGroup(AudioGroupHandle parent, AudioGroupHandle child);
    // Its channels move to the master group; the master group stays.
    AudioResult ReleaseGroup(AudioGroupHandle group);
    AudioResult SetGroupVolume(AudioGroupHandle group, float volume);
    AudioResult GetGroupVolume(AudioGroupHandle group, float* volume) const;
    AudioResult SetGroupMute(AudioGroupHandle group, bool mute);
    AudioResult GetGroupMute(AudioGroupHandle group, bool* mute) const;
    AudioResult SetGroupPaused(AudioGroupHandle group, bool paused);
    AudioResult GetGroupPaused(AudioGroupHandle group, bool* paused) const;
    AudioResult GetGroupName(AudioGroupHandle group, const char** name) const;

    // ---- sounds ----
    // From a file through the host (a wave file), from memory, or raw PCM;
    // `info` may be null for a plain file. A sound is decoded whole.
    AudioResult CreateSound(const char* name, uint32_t mode, const AudioCreateInfo* info, AudioSoundHandle* sound);
    // Ends the sound's channels (no callbacks) and frees its samples.
    AudioResult ReleaseSound(AudioSoundHandle sound);
    AudioResult GetOpenState(AudioSoundHandle sound, AudioOpenState* state) const;
    // Needs a ready sound (eAudioErrNotReady while opening).
    AudioResult GetLength(AudioSoundHandle sound, uint32_t* milliseconds) const;
    AudioResult GetDefaultFrequency(AudioSoundHandle sound, float* frequency) const;
    // -1 loops for ever, 0 plays once, n loops n times; what later channels
    // of the sound take.
    AudioResult SetSoundLoopCount(AudioSoundHandle sound, int count);
    // Whether the sound is read as it plays (its open finishes on the loader thread).
    bool IsStream(AudioSoundHandle sound) const;
    // Waits until the loader thread has opened and filled what it can
    // (tests and benchmarks: a frame never waits).
    void WaitForStreams();
    // Bytes of pool memory each stream holds, whatever its length.
    static constexpr uint32_t kStreamPoolBytes = AudioStream::kChunks * AudioStream::kChunkBytes;
    AudioResult GetSoundUserData(AudioSoundHandle sound, void** userData) const;

    // ---- channels ----
    // A free channel, or the one that started first (its callback hears
    // eAudioChannelVirtual with argument 1 and its handle answers
    // eAudioErrChannelStolen). The channel starts in the master group.
    AudioResult PlaySound(AudioSoundHandle sound, bool paused, AudioChannelHandle* channel);
    // Ends the channel without its callback.
    AudioResult Stop(AudioChannelHandle channel);
    // False once the channel has ended; a stale handle answers its error.
    AudioResult IsPlaying(AudioChannelHandle channel, bool* playing) const;
    AudioResult SetPaused(AudioChannelHandle channel, bool paused);
    AudioResult GetPaused(AudioChannelHandle channel, bool* paused) const;
    AudioResult SetVolume(AudioChannelHandle channel, float volume);
    AudioResult GetVolume(AudioChannelHandle channel, float* volume) const;
    // Samples per second; the sound's default frequency plays at its pitch.
    AudioResult SetFrequency(AudioChannelHandle channel, float frequency);
    AudioResult GetFrequency(AudioChannelHandle channel, float* frequency) const;
    AudioResult SetPosition(AudioChannelHandle channel, uint32_t milliseconds);
    AudioResult GetPosition(AudioChannelHandle channel, uint32_t* milliseconds) const;
    AudioResult SetLoopCount(AudioChannelHandle channel, int count);
    // -1 left .. 1 right (clamped): a mono sound is placed there, a stereo
    // sound's far side is turned down.
    AudioResult SetPan(AudioChannelHandle channel, float pan);
    AudioResult SetChannelGroup(AudioChannelHandle channel, AudioGroupHandle group);
    AudioResult GetChannelGroup(AudioChannelHandle channel, AudioGroupHandle* group) const;
    // The channel's send to the global reverb, in millibels (0 full, -10000 none).
    AudioResult SetReverbRoom(AudioChannelHandle channel, int millibels);
    AudioResult SetUserData(AudioChannelHandle channel, void* userData);
    AudioResult GetUserData(AudioChannelHandle channel, void** userData) const;
    AudioResult SetCallback(AudioChannelHandle channel, AudioChannelCallback callback);
    // Pauses or resumes every channel that plays.
    void SetAllChannelsPaused(bool paused);
    // Whether PlaySound would find a channel without taking one that plays.
    bool HasFreeChannel() const { return mActiveChannels < mChannels.size(); }

    // ---- reverb and statistics ----
    AudioResult SetReverbProperties(const AudioReverbEfx& reverb);
    const AudioReverbEfx& GetReverbProperties() const { return mReverb; }
    // Bytes held in the host's memory now and at most. Any thread.
    void GetMemoryStats(int* current, int* maximum) const;

    // The send gain of a room level: 10^(millibels / 2000), 0 at -10000.
    static float RoomGain(int millibels);

protected:
    AudioBackend();

    // A channel as its voice should play it.
    struct VoiceState {
        float mGain = 1.0f;
        float mPitch = 1.0f;
        float mSendGain = 1.0f;
        bool mbPaused = false;
        bool mbLooping = false;
        // Left -1 .. 1; mono is placed, stereo balanced.
        float mPan = 0.0f;
    };
    // A sound's samples, interleaved, in the host's memory.
    struct Samples {
        const void* mpData = nullptr;
        uint32_t mBytes = 0;
        uint32_t mFrames = 0;
        int32_t mChannels = 0;
        int32_t mFrequency = 0;
        AudioSampleFormat mFormat = eAudioFormatNone;
    };

    // ---- what a backend drives ----
    virtual AudioResult DeviceOpen(const AudioInitParams& params) = 0;
    virtual void DeviceClose() = 0;
    // Its copy of a sound's samples, once the sound is decoded; `sound` is
    // the sound's own number, below kMaxSounds.
    virtual AudioResult DeviceLoad(uint32_t sound, const Samples& samples) = 0;
    virtual void DeviceUnload(uint32_t sound) = 0;
    // Voice `voice` (0 .. channels - 1) starts the sound from frame 0 in state.
    virtual void DeviceStart(int voice, uint32_t sound, const VoiceState& state) = 0;
    virtual void DeviceStop(int voice) = 0;
    virtual void DeviceApply(int voice, const VoiceState& state) = 0;
    // False once a voice that was started has played to its end.
    virtual bool DeviceIsPlaying(int voice) = 0;
    virtual uint32_t DeviceGetFrame(int voice) = 0;
    virtual void DeviceSetFrame(int voice, uint32_t frame) = 0;
    virtual void DeviceSetReverb(const AudioReverbEfx& reverb) = 0;
    // Once per Update, before the voices are looked at.
    virtual void DeviceUpdate() {}
    // The open state a new sound starts in (the fake scripts it); ready by default.
    virtual AudioOpenState DeviceOpenState(uint32_t /*sound*/) { return eAudioOpenReady; }
    // A streamed voice: starts with nothing queued (paused or not, as
    // `state` says); chunks are queued to its end as they come, and played
    // once queued unless paused, also after it ran dry.
    virtual void DeviceStartStream(int voice, const VoiceState& state) { DeviceApply(voice, state); }
    virtual void DeviceStreamQueue(int /*voice*/, const Samples& /*chunk*/) {}
    // How many of the `queued` chunks the voice has played and let go.
    virtual int DeviceStreamUnqueue(int /*voice*/, int queued) { return queued; }
    // Lets go of every queued chunk (a seek).
    virtual void DeviceStreamFlush(int /*voice*/) {}
    // A background open moving on (the fake scripts these); an open that
    // failed stays failed.
    void SetSoundOpenState(uint32_t sound, AudioOpenState state);
    // For a backend that reports its library's own memory failures.
    void ReportSystemEvent(AudioSystemEvent event);
    // Through the host, counted.
    void* Alloc(size_t size);
    void Free(void* block);

    int GetVoiceCount() const { return int(mChannels.size()); }
    // The voice of a live channel handle; -1 for any other.
    int VoiceOfHandle(AudioChannelHandle channel) const;

    static constexpr uint32_t kMaxSounds = 4096;

private:
    static constexpr AudioGroupHandle kMasterGroup = 1;

    struct Group {
        bool mbLive = false;
        char mName[32] = {};
        uint32_t mParent = 0;
        float mVolume = 1.0f;
        bool mbMute = false;
        bool mbPaused = false;
    };
    struct Sound {
        bool mbLive = false;
        uint32_t mGeneration = 0;
        uint32_t mMode = 0;
        int mLoopCount = 0;
        void* mpUserData = nullptr;
        AudioOpenState mState = eAudioOpenReady;
        Samples mSamples;
        void* mpBlock = nullptr;
        // A streamed sound's shared state, and whether a channel has taken from it.
        std::shared_ptr<AudioStream> mpStream;
        bool mbStreamUsed = false;
    };
    struct Channel {
        uint32_t mGeneration = 0;
        bool mbActive = false;
        // The handle this channel had when it was taken for another sound.
        AudioChannelHandle mStolenHandle = 0;
        uint64_t mStartSerial = 0;
        AudioSoundHandle mSound = 0;
        AudioGroupHandle mGroup = kMasterGroup;
        float mVolume = 1.0f;
        float mFrequency = 0.0f;
        int mLoopCount = 0;
        int mRoom = 0;
        bool mbPaused = false;
        void* mpUserData = nullptr;
        AudioChannelCallback mpCallback = nullptr;
        float mPan = 0.0f;
        // A whole sound that loops n times: the frame seen last, to count wraps.
        uint32_t mLastFrame = 0;
        // A streamed channel: the chunks its voice holds, oldest first.
        bool mbStream = false;
        struct Queued {
            uint64_t mStart = 0;
            int mFrames = 0;
        };
        Queued mQueued[AudioStream::kChunks];
        int mQueuedCount = 0;
    };

    template <class T>
    AudioResult SetGroupField(AudioGroupHandle group, T Group::*field, T value);
    template <class T>
    AudioResult GetGroupField(AudioGroupHandle group, T Group::*field, T* value) const;
    // Setters apply the channel to its voice again. A live channel whose
    // `check` is an error keeps its value and answers the error.
    template <class T>
    AudioResult SetChannelField(AudioChannelHandle channel, T Channel::*field, T value, AudioResult check = eAudioOk);
    template <class T>
    AudioResult GetChannelField(AudioChannelHandle channel, T Channel::*field, T* value) const;
    Group* FindGroup(AudioGroupHandle group);
    const Group* FindGroup(AudioGroupHandle group) const;
    Sound* FindSound(AudioSoundHandle sound);
    const Sound* FindSound(AudioSoundHandle sound) const;
    // The channel of a live handle, or null with the error in `result`.
    Channel* FindChannel(AudioChannelHandle channel, AudioResult* result);
    const Channel* FindChannel(AudioChannelHandle channel, AudioResult* result) const;
    int VoiceOf(const Channel& channel) const { return int(&channel - mChannels.data()); }
    AudioChannelHandle HandleOf(const Channel& channel) const;
    VoiceState StateOf(const Channel& channel) const;
    void Apply(Channel& channel);
    void ApplyAll();
    void EndChannel(Channel& channel);
    AudioResult ReadFile(const char* name, const AudioCreateInfo* info, uint32_t mode, void** block, uint32_t* bytes);
    AudioResult Decode(Sound& sound, const void* bytes, uint32_t size, const AudioCreateInfo* info, uint32_t mode);
    AudioResult CreateStream(Sound& sound, const AudioCreateInfo* info);
    // A streamed sound's state and format, as the loader left them.
    void SyncStream(Sound& sound);
    // Moves played chunks out and ready ones in; false once the stream has
    // played its last chunk.
    bool FeedStream(Channel& channel);
    void CountLoops(Channel& channel);
    static void FreeStreamMemory(void* backend, void* block);

    bool mbInitialized = false;
    AudioHost* mpHost;
    std::vector<Group> mGroups;
    std::vector<Sound> mSounds;
    std::vector<Channel> mChannels;
    uint64_t mStartSerial = 0;
    // The channels whose mbActive is set, so that HasFreeChannel need not look.
    size_t mActiveChannels = 0;
    AudioReverbEfx mReverb;
    AudioStreamLoader mLoader;
    mutable std::mutex mStatsLock;
    int mMemoryCurrent = 0;
    int mMemoryMaximum = 0;
};
