#include "Platform/audio/AudioBackend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/audio/AudioWave.h"

namespace {

constexpr uint32_t kSoundIndexBits = 13;
constexpr uint32_t kChannelIndexBits = 8;
constexpr int kMaxChannels = 255;
// Groups nest this deep at most (a cycle is refused; this only bounds the walk).
constexpr int kMaxGroupDepth = 32;
// A sound file larger than this is refused rather than read into the pool.
constexpr uint32_t kMaxFileBytes = 256u << 20;
// Each block starts with its size, for the statistics.
constexpr size_t kBlockHeader = 16;

AudioHost& DefaultHost()
{
    static AudioHost sHost;
    return sHost;
}

uint32_t FrameBytes(int32_t channels, AudioSampleFormat format)
{
    return uint32_t(channels) * (format == eAudioFormatPcm8 ? 1u : 2u);
}

} // namespace

AudioBackend::~AudioBackend()
{
    // A backend closes itself in its own destructor, while its hooks exist;
    // what is left here are blocks only.
    for (Sound& sound : mSounds)
        if (sound.mpBlock)
            Free(sound.mpBlock);
}

AudioBackend::AudioBackend() : mpHost(&DefaultHost()) {}

void AudioBackend::SetHost(AudioHost* host)
{
    mpHost = host ? host : &DefaultHost();
}

AudioResult AudioBackend::Init(const AudioInitParams& params)
{
    if (mbInitialized)
        return eAudioErrInitialized;
    if (params.mChannels < 1 || params.mChannels > kMaxChannels || params.mSampleRate < 8000)
        return eAudioErrInvalidParam;
    if (AudioResult result = DeviceOpen(params); result != eAudioOk)
        return result;
    mbInitialized = true;
    mChannels.assign(size_t(params.mChannels), Channel());
    mActiveChannels = 0;
    mGroups.assign(1, Group());
    mGroups[0].mbLive = true;
    std::strcpy(mGroups[0].mName, "master");
    mSounds.clear();
    mReverb = AudioReverbEfx();
    mReverb.mGain = 0.0f;
    DeviceSetReverb(mReverb);
    return eAudioOk;
}

void AudioBackend::Close()
{
    if (!mbInitialized)
        return;
    for (Channel& channel : mChannels)
        if (channel.mbActive)
            EndChannel(channel);
    for (uint32_t i = 0; i < mSounds.size(); ++i) {
        Sound& sound = mSounds[i];
        if (!sound.mbLive)
            continue;
        DeviceUnload(i);
        Free(sound.mpBlock);
        sound = Sound();
    }
    mSounds.clear();
    mChannels.clear();
    mActiveChannels = 0;
    mGroups.clear();
    DeviceClose();
    mbInitialized = false;
}

AudioResult AudioBackend::Update()
{
    if (!mbInitialized)
        return eAudioErrUninitialized;
    DeviceUpdate();
    for (Channel& channel : mChannels) {
        if (!channel.mbActive || DeviceIsPlaying(VoiceOf(channel)))
            continue;
        const AudioChannelHandle handle = HandleOf(channel);
        AudioChannelCallback callback = channel.mpCallback;
        void* userData = channel.mpUserData;
        EndChannel(channel);
        if (callback)
            callback(handle, userData, eAudioChannelEnd, 0);
    }
    return eAudioOk;
}

// ---- groups ----

AudioBackend::Group* AudioBackend::FindGroup(AudioGroupHandle group)
{
    if (group == 0 || group > mGroups.size() || !mGroups[group - 1].mbLive)
        return nullptr;
    return &mGroups[group - 1];
}

const AudioBackend::Group* AudioBackend::FindGroup(AudioGroupHandle group) const
{
    return const_cast<AudioBackend*>(this)->FindGroup(group);
}

AudioResult AudioBackend::CreateGroup(const char* name, AudioGroupHandle* group)
{
    if (!group)
        return eAudioErrInvalidParam;
    *group = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    Group created;
    created.mbLive = true;
    std::strncpy(created.mName, name ? name : "", sizeof(created.mName) - 1);
    mGroups.push_back(created);
    *group = AudioGroupHandle(mGroups.size());
    return eAudioOk;
}

AudioResult AudioBackend::AddGroup(AudioGroupHandle parent, AudioGroupHandle child)
{
    Group* to = FindGroup(parent);
    Group* moved = FindGroup(child);
    if (!to || !moved || child == kMasterGroup)
        return eAudioErrInvalidHandle;
    for (AudioGroupHandle at = parent; at; at = mGroups[at - 1].mParent)
        if (at == child)
            return eAudioErrInvalidParam;
    moved->mParent = parent;
    ApplyAll();
    return eAudioOk;
}

AudioResult AudioBackend::ReleaseGroup(AudioGroupHandle group)
{
    Group* released = FindGroup(group);
    if (!released || group == kMasterGroup)
        return eAudioErrInvalidHandle;
    for (Group& other : mGroups)
        if (other.mbLive && other.mParent == group)
            other.mParent = kMasterGroup;
    for (Channel& channel : mChannels)
        if (channel.mbActive && channel.mGroup == group)
            channel.mGroup = kMasterGroup;
    *released = Group();
    ApplyAll();
    return eAudioOk;
}

template <class T>
AudioResult AudioBackend::SetGroupField(AudioGroupHandle group, T Group::*field, T value)
{
    Group* found = FindGroup(group);
    if (!found)
        return eAudioErrInvalidHandle;
    // Set every frame; the channels hear only a change.
    if (found->*field == value)
        return eAudioOk;
    found->*field = value;
    ApplyAll();
    return eAudioOk;
}

template <class T>
AudioResult AudioBackend::GetGroupField(AudioGroupHandle group, T Group::*field, T* value) const
{
    const Group* found = FindGroup(group);
    if (!found || !value)
        return eAudioErrInvalidHandle;
    *value = found->*field;
    return eAudioOk;
}

AudioResult AudioBackend::SetGroupVolume(AudioGroupHandle group, float volume)
{
    return SetGroupField(group, &Group::mVolume, std::isfinite(volume) && volume > 0.0f ? volume : 0.0f);
}

AudioResult AudioBackend::GetGroupVolume(AudioGroupHandle group, float* volume) const
{
    return GetGroupField(group, &Group::mVolume, volume);
}

AudioResult AudioBackend::SetGroupMute(AudioGroupHandle group, bool mute)
{
    return SetGroupField(group, &Group::mbMute, mute);
}

AudioResult AudioBackend::GetGroupMute(AudioGroupHandle group, bool* mute) const
{
    return GetGroupField(group, &Group::mbMute, mute);
}

AudioResult AudioBackend::SetGroupPaused(AudioGroupHandle group, bool paused)
{
    return SetGroupField(group, &Group::mbPaused, paused);
}

AudioResult AudioBackend::GetGroupPaused(AudioGroupHandle group, bool* paused) const
{
    return GetGroupField(group, &Group::mbPaused, paused);
}

AudioResult AudioBackend::GetGroupName(AudioGroupHandle group, const char** name) const
{
    const Group* found = FindGroup(group);
    if (!found || !name)
        return eAudioErrInvalidHandle;
    *name = found->mName;
    return eAudioOk;
}

// ---- sounds ----

AudioBackend::Sound* AudioBackend::FindSound(AudioSoundHandle sound)
{
    const uint32_t index = (sound & ((1u << kSoundIndexBits) - 1)) - 1;
    if (sound == 0 || index >= mSounds.size())
        return nullptr;
    Sound& found = mSounds[index];
    return found.mbLive && found.mGeneration == sound >> kSoundIndexBits ? &found : nullptr;
}

const AudioBackend::Sound* AudioBackend::FindSound(AudioSoundHandle sound) const
{
    return const_cast<AudioBackend*>(this)->FindSound(sound);
}

AudioResult AudioBackend::ReadFile(const char* name, const AudioCreateInfo* info, uint32_t mode, void** block,
                                   uint32_t* bytes)
{
    *block = nullptr;
    *bytes = 0;
    const uint32_t offset = info ? info->mFileOffset : 0;
    if (mode & eAudioModeOpenMemory) {
        if (!info || !info->mpData || info->mLength < offset)
            return eAudioErrInvalidParam;
        const uint32_t size = info->mLength - offset;
        void* copy = Alloc(size ? size : 1);
        if (!copy)
            return eAudioErrMemory;
        std::memcpy(copy, static_cast<const uint8_t*>(info->mpData) + offset, size);
        *block = copy;
        *bytes = size;
        return eAudioOk;
    }
    AudioFileSource& files = info && info->mpUserFile ? *info->mpUserFile : *mpHost;
    if (!name)
        return eAudioErrFileNotFound;
    uint32_t size = 0;
    void* handle = nullptr;
    if (AudioResult result = files.FileOpen(name, &size, &handle); result != eAudioOk)
        return result;
    AudioResult result = eAudioOk;
    if (size > kMaxFileBytes || size < offset)
        result = eAudioErrFormat;
    else if (offset)
        result = files.FileSeek(handle, offset);
    void* data = nullptr;
    uint32_t got = 0;
    if (result == eAudioOk) {
        data = Alloc(size - offset ? size - offset : 1);
        if (!data)
            result = eAudioErrMemory;
        else {
            const AudioResult read = files.FileRead(handle, data, size - offset, &got);
            // A file shorter than it said keeps what was read.
            if (read != eAudioOk && read != eAudioErrFileEof)
                result = read;
        }
    }
    files.FileClose(handle);
    if (result != eAudioOk) {
        Free(data);
        return result;
    }
    *block = data;
    *bytes = got;
    return eAudioOk;
}

AudioResult AudioBackend::Decode(Sound& sound, const void* bytes, uint32_t size, const AudioCreateInfo* info,
                                 uint32_t mode)
{
    Samples samples;
    if (mode & eAudioModeOpenRaw) {
        if (!info || info->mChannels < 1 || info->mChannels > 2 || info->mDefaultFrequency < 1000 ||
            (info->mFormat != eAudioFormatPcm8 && info->mFormat != eAudioFormatPcm16))
            return eAudioErrInvalidParam;
        samples.mpData = bytes;
        samples.mChannels = info->mChannels;
        samples.mFrequency = info->mDefaultFrequency;
        samples.mFormat = info->mFormat;
        samples.mBytes = size - size % FrameBytes(samples.mChannels, samples.mFormat);
    } else {
        AudioWave wave;
        if (AudioResult result = AudioWave::Parse(static_cast<const uint8_t*>(bytes), size, &wave); result != eAudioOk)
            return result;
        samples.mpData = static_cast<const uint8_t*>(bytes) + wave.mDataOffset;
        samples.mBytes = wave.mDataBytes;
        samples.mChannels = wave.mChannels;
        samples.mFrequency = wave.mFrequency;
        samples.mFormat = wave.mFormat;
    }
    samples.mFrames = samples.mBytes / FrameBytes(samples.mChannels, samples.mFormat);
    sound.mSamples = samples;
    return eAudioOk;
}

AudioResult AudioBackend::CreateSound(const char* name, uint32_t mode, const AudioCreateInfo* info,
                                      AudioSoundHandle* sound)
{
    if (!sound)
        return eAudioErrInvalidParam;
    *sound = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    uint32_t index = 0;
    while (index < mSounds.size() && mSounds[index].mbLive)
        ++index;
    if (index >= kMaxSounds)
        return eAudioErrMemory;
    if (index == mSounds.size())
        mSounds.emplace_back();

    void* block = nullptr;
    uint32_t bytes = 0;
    AudioResult result = ReadFile(name, info, mode, &block, &bytes);
    Sound created;
    created.mGeneration = mSounds[index].mGeneration + 1;
    created.mMode = mode;
    created.mLoopCount = (mode & eAudioModeLoopNormal) ? -1 : 0;
    created.mpUserData = info ? info->mpUserData : nullptr;
    if (result == eAudioOk)
        result = Decode(created, block, bytes, info, mode);
    if (result == eAudioOk)
        result = DeviceLoad(index, created.mSamples);
    if (result != eAudioOk) {
        Free(block);
        // A sound opened in the background fails later, through its state.
        if (!(mode & eAudioModeNonBlocking) || result == eAudioErrMemory)
            return result;
        created.mSamples = Samples();
        block = nullptr;
        created.mState = eAudioOpenError;
    } else {
        created.mState = (mode & eAudioModeNonBlocking) ? DeviceOpenState(index) : eAudioOpenReady;
    }
    created.mbLive = true;
    created.mpBlock = block;
    mSounds[index] = created;
    *sound = created.mGeneration << kSoundIndexBits | (index + 1);
    return eAudioOk;
}

void AudioBackend::SetSoundOpenState(uint32_t sound, AudioOpenState state)
{
    if (sound < mSounds.size() && mSounds[sound].mbLive && mSounds[sound].mState != eAudioOpenError)
        mSounds[sound].mState = state;
}

AudioResult AudioBackend::ReleaseSound(AudioSoundHandle sound)
{
    Sound* found = FindSound(sound);
    if (!found)
        return eAudioErrInvalidHandle;
    for (Channel& channel : mChannels)
        if (channel.mbActive && channel.mSound == sound)
            EndChannel(channel);
    const uint32_t index = uint32_t(found - mSounds.data());
    if (found->mState != eAudioOpenError)
        DeviceUnload(index);
    Free(found->mpBlock);
    const uint32_t generation = found->mGeneration;
    *found = Sound();
    found->mGeneration = generation;
    return eAudioOk;
}

AudioResult AudioBackend::GetOpenState(AudioSoundHandle sound, AudioOpenState* state) const
{
    const Sound* found = FindSound(sound);
    if (!found || !state)
        return eAudioErrInvalidHandle;
    *state = found->mState;
    return eAudioOk;
}

AudioResult AudioBackend::GetLength(AudioSoundHandle sound, uint32_t* milliseconds) const
{
    const Sound* found = FindSound(sound);
    if (!found || !milliseconds)
        return eAudioErrInvalidHandle;
    if (found->mState != eAudioOpenReady && found->mState != eAudioOpenPlaying)
        return found->mState == eAudioOpenError ? eAudioErrFormat : eAudioErrNotReady;
    *milliseconds = uint32_t(uint64_t(found->mSamples.mFrames) * 1000 / uint64_t(found->mSamples.mFrequency));
    return eAudioOk;
}

AudioResult AudioBackend::GetDefaultFrequency(AudioSoundHandle sound, float* frequency) const
{
    const Sound* found = FindSound(sound);
    if (!found || !frequency)
        return eAudioErrInvalidHandle;
    *frequency = float(found->mSamples.mFrequency);
    return eAudioOk;
}

AudioResult AudioBackend::SetSoundLoopCount(AudioSoundHandle sound, int count)
{
    Sound* found = FindSound(sound);
    if (!found)
        return eAudioErrInvalidHandle;
    found->mLoopCount = count;
    return eAudioOk;
}

AudioResult AudioBackend::GetSoundUserData(AudioSoundHandle sound, void** userData) const
{
    const Sound* found = FindSound(sound);
    if (!found || !userData)
        return eAudioErrInvalidHandle;
    *userData = found->mpUserData;
    return eAudioOk;
}

// ---- channels ----

AudioChannelHandle AudioBackend::HandleOf(const Channel& channel) const
{
    return channel.mGeneration << kChannelIndexBits | uint32_t(VoiceOf(channel) + 1);
}

AudioBackend::Channel* AudioBackend::FindChannel(AudioChannelHandle channel, AudioResult* result)
{
    const uint32_t index = (channel & ((1u << kChannelIndexBits) - 1)) - 1;
    *result = eAudioErrInvalidHandle;
    if (channel == 0 || index >= mChannels.size())
        return nullptr;
    Channel& found = mChannels[index];
    if (found.mStolenHandle == channel)
        *result = eAudioErrChannelStolen;
    if (!found.mbActive || found.mGeneration != channel >> kChannelIndexBits)
        return nullptr;
    *result = eAudioOk;
    return &found;
}

const AudioBackend::Channel* AudioBackend::FindChannel(AudioChannelHandle channel, AudioResult* result) const
{
    return const_cast<AudioBackend*>(this)->FindChannel(channel, result);
}

int AudioBackend::VoiceOfHandle(AudioChannelHandle channel) const
{
    AudioResult result;
    const Channel* found = FindChannel(channel, &result);
    return found ? VoiceOf(*found) : -1;
}

AudioBackend::VoiceState AudioBackend::StateOf(const Channel& channel) const
{
    VoiceState state;
    state.mGain = channel.mVolume;
    state.mbPaused = channel.mbPaused;
    int depth = 0;
    for (const Group* group = FindGroup(channel.mGroup); group && depth < kMaxGroupDepth;
         group = FindGroup(group->mParent), ++depth) {
        state.mGain *= group->mbMute ? 0.0f : group->mVolume;
        state.mbPaused = state.mbPaused || group->mbPaused;
    }
    const Sound* sound = FindSound(channel.mSound);
    const float base = sound && sound->mSamples.mFrequency ? float(sound->mSamples.mFrequency) : 1.0f;
    state.mPitch = channel.mFrequency / base;
    state.mSendGain = RoomGain(channel.mRoom);
    state.mbLooping = channel.mLoopCount != 0;
    return state;
}

void AudioBackend::Apply(Channel& channel)
{
    DeviceApply(VoiceOf(channel), StateOf(channel));
}

void AudioBackend::ApplyAll()
{
    for (Channel& channel : mChannels)
        if (channel.mbActive)
            Apply(channel);
}

void AudioBackend::EndChannel(Channel& channel)
{
    DeviceStop(VoiceOf(channel));
    if (channel.mbActive)
        --mActiveChannels;
    channel.mbActive = false;
    channel.mpCallback = nullptr;
    channel.mpUserData = nullptr;
    ++channel.mGeneration;
}

AudioResult AudioBackend::PlaySound(AudioSoundHandle sound, bool paused, AudioChannelHandle* channel)
{
    if (!channel)
        return eAudioErrInvalidParam;
    *channel = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    const Sound* found = FindSound(sound);
    if (!found)
        return eAudioErrInvalidHandle;
    if (found->mState == eAudioOpenError)
        return eAudioErrFormat;
    if (found->mState != eAudioOpenReady && found->mState != eAudioOpenPlaying)
        return eAudioErrNotReady;
    Channel* chosen = nullptr;
    for (Channel& candidate : mChannels)
        if (!candidate.mbActive) {
            chosen = &candidate;
            break;
        }
    if (!chosen) {
        // Every voice plays: the oldest gives way.
        chosen = &mChannels[0];
        for (Channel& candidate : mChannels)
            if (candidate.mStartSerial < chosen->mStartSerial)
                chosen = &candidate;
        const AudioChannelHandle stolen = HandleOf(*chosen);
        AudioChannelCallback callback = chosen->mpCallback;
        void* userData = chosen->mpUserData;
        EndChannel(*chosen);
        chosen->mStolenHandle = stolen;
        if (callback)
            callback(stolen, userData, eAudioChannelVirtual, 1);
    }
    Channel& started = *chosen;
    started.mbActive = true;
    ++mActiveChannels;
    started.mStartSerial = ++mStartSerial;
    started.mSound = sound;
    started.mGroup = kMasterGroup;
    started.mVolume = 1.0f;
    started.mFrequency = float(found->mSamples.mFrequency);
    started.mLoopCount = found->mLoopCount;
    started.mRoom = 0;
    started.mbPaused = paused;
    started.mpUserData = nullptr;
    started.mpCallback = nullptr;
    DeviceStart(VoiceOf(started), uint32_t(found - mSounds.data()), StateOf(started));
    *channel = HandleOf(started);
    return eAudioOk;
}

AudioResult AudioBackend::Stop(AudioChannelHandle channel)
{
    AudioResult result;
    if (Channel* found = FindChannel(channel, &result))
        EndChannel(*found);
    return result;
}

AudioResult AudioBackend::IsPlaying(AudioChannelHandle channel, bool* playing) const
{
    AudioResult result;
    const Channel* found = FindChannel(channel, &result);
    if (playing)
        *playing = found != nullptr;
    return result;
}

template <class T>
AudioResult AudioBackend::SetChannelField(AudioChannelHandle channel, T Channel::*field, T value, AudioResult check)
{
    AudioResult result;
    Channel* found = FindChannel(channel, &result);
    if (!found)
        return result;
    if (check != eAudioOk)
        return check;
    if (found->*field == value)
        return eAudioOk;
    found->*field = value;
    Apply(*found);
    return eAudioOk;
}

template <class T>
AudioResult AudioBackend::GetChannelField(AudioChannelHandle channel, T Channel::*field, T* value) const
{
    AudioResult result;
    if (const Channel* found = FindChannel(channel, &result); found && value)
        *value = found->*field;
    return result;
}

AudioResult AudioBackend::SetPaused(AudioChannelHandle channel, bool paused)
{
    return SetChannelField(channel, &Channel::mbPaused, paused);
}

AudioResult AudioBackend::GetPaused(AudioChannelHandle channel, bool* paused) const
{
    return GetChannelField(channel, &Channel::mbPaused, paused);
}

AudioResult AudioBackend::SetVolume(AudioChannelHandle channel, float volume)
{
    return SetChannelField(channel, &Channel::mVolume, std::isfinite(volume) && volume > 0.0f ? volume : 0.0f);
}

AudioResult AudioBackend::GetVolume(AudioChannelHandle channel, float* volume) const
{
    return GetChannelField(channel, &Channel::mVolume, volume);
}

AudioResult AudioBackend::SetFrequency(AudioChannelHandle channel, float frequency)
{
    const bool valid = std::isfinite(frequency) && frequency > 0.0f;
    return SetChannelField(channel, &Channel::mFrequency, frequency, valid ? eAudioOk : eAudioErrInvalidParam);
}

AudioResult AudioBackend::GetFrequency(AudioChannelHandle channel, float* frequency) const
{
    return GetChannelField(channel, &Channel::mFrequency, frequency);
}

AudioResult AudioBackend::SetPosition(AudioChannelHandle channel, uint32_t milliseconds)
{
    AudioResult result;
    Channel* found = FindChannel(channel, &result);
    if (!found)
        return result;
    const Samples& samples = FindSound(found->mSound)->mSamples;
    const uint64_t frame = uint64_t(milliseconds) * uint64_t(samples.mFrequency) / 1000;
    if (frame >= samples.mFrames)
        return eAudioErrInvalidParam;
    DeviceSetFrame(VoiceOf(*found), uint32_t(frame));
    return eAudioOk;
}

AudioResult AudioBackend::GetPosition(AudioChannelHandle channel, uint32_t* milliseconds) const
{
    AudioResult result;
    const Channel* found = FindChannel(channel, &result);
    if (!found || !milliseconds)
        return result;
    const Samples& samples = FindSound(found->mSound)->mSamples;
    const uint32_t frame = const_cast<AudioBackend*>(this)->DeviceGetFrame(VoiceOf(*found));
    *milliseconds = uint32_t(uint64_t(frame) * 1000 / uint64_t(samples.mFrequency));
    return eAudioOk;
}

AudioResult AudioBackend::SetLoopCount(AudioChannelHandle channel, int count)
{
    return SetChannelField(channel, &Channel::mLoopCount, count);
}

AudioResult AudioBackend::SetChannelGroup(AudioChannelHandle channel, AudioGroupHandle group)
{
    return SetChannelField(channel, &Channel::mGroup, group, FindGroup(group) ? eAudioOk : eAudioErrInvalidHandle);
}

AudioResult AudioBackend::GetChannelGroup(AudioChannelHandle channel, AudioGroupHandle* group) const
{
    return GetChannelField(channel, &Channel::mGroup, group);
}

AudioResult AudioBackend::SetReverbRoom(AudioChannelHandle channel, int millibels)
{
    return SetChannelField(channel, &Channel::mRoom, millibels);
}

AudioResult AudioBackend::SetUserData(AudioChannelHandle channel, void* userData)
{
    return SetChannelField(channel, &Channel::mpUserData, userData);
}

AudioResult AudioBackend::GetUserData(AudioChannelHandle channel, void** userData) const
{
    return GetChannelField(channel, &Channel::mpUserData, userData);
}

AudioResult AudioBackend::SetCallback(AudioChannelHandle channel, AudioChannelCallback callback)
{
    return SetChannelField(channel, &Channel::mpCallback, callback);
}

void AudioBackend::SetAllChannelsPaused(bool paused)
{
    for (Channel& channel : mChannels)
        if (channel.mbActive) {
            channel.mbPaused = paused;
            Apply(channel);
        }
}

// ---- reverb and memory ----

AudioResult AudioBackend::SetReverbProperties(const AudioReverbEfx& reverb)
{
    if (!mbInitialized)
        return eAudioErrUninitialized;
    // Set every frame; the effect is rebuilt only when it changes.
    if (reverb == mReverb)
        return eAudioOk;
    mReverb = reverb;
    DeviceSetReverb(reverb);
    return eAudioOk;
}

float AudioBackend::RoomGain(int millibels)
{
    if (millibels <= -10000)
        return 0.0f;
    return std::pow(10.0f, float(millibels < 0 ? millibels : 0) / 2000.0f);
}

void AudioBackend::ReportSystemEvent(AudioSystemEvent event)
{
    mpHost->OnSystemEvent(event);
}

void* AudioBackend::Alloc(size_t size)
{
    auto* block = static_cast<uint8_t*>(mpHost->Alloc(size + kBlockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof(size));
    std::lock_guard<std::mutex> lock(mStatsLock);
    mMemoryCurrent += int(size + kBlockHeader);
    if (mMemoryCurrent > mMemoryMaximum)
        mMemoryMaximum = mMemoryCurrent;
    return block + kBlockHeader;
}

void AudioBackend::Free(void* block)
{
    if (!block)
        return;
    uint8_t* start = static_cast<uint8_t*>(block) - kBlockHeader;
    size_t size = 0;
    std::memcpy(&size, start, sizeof(size));
    {
        std::lock_guard<std::mutex> lock(mStatsLock);
        mMemoryCurrent -= int(size + kBlockHeader);
    }
    mpHost->Free(start);
}

void AudioBackend::GetMemoryStats(int* current, int* maximum) const
{
    std::lock_guard<std::mutex> lock(mStatsLock);
    if (current)
        *current = mMemoryCurrent;
    if (maximum)
        *maximum = mMemoryMaximum;
}
