// AudioBackend: sounds read from files or memory, decoded into the pool.
#include "Platform/audio/AudioBackend.h"

#include "Platform/audio/AudioWave.h"
#include <cstdlib>
#include <cstring>

namespace {

// The low 13 bits of a sound handle hold the slot plus one, the rest the generation: slot 2 in
// generation 1 is 8192 + 3 = 8195.
constexpr uint32_t kSoundIndexBits = 13;
// A sound file larger than this is refused rather than read into the pool.
constexpr uint32_t kMaxFileBytes = 256u << 20;

// One sample for each channel: 16-bit stereo takes 4 bytes, 8-bit mono 1. Formats other than 8-bit
// count as 16-bit.
uint32_t FrameBytes(int32_t channels, AudioSampleFormat format)
{
    return uint32_t(channels) * (format == eAudioFormatPcm8 ? 1u : 2u);
}

} // namespace

AudioBackend::Sound* AudioBackend::FindSound(AudioSoundHandle sound)
{
    // As with channels, a zero index part wraps to a huge number and fails the range check.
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

// Brings the sound's bytes into a pool block that the caller must release with Free. On failure
// *block stays null and nothing is left allocated. The offset in info applies to memory as well as
// to files.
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
        // The data is copied, so the caller's buffer is not needed after this call. Empty input
        // still gets a block of one byte, which keeps a null result meaning failure.
        void* copy = Alloc(size ? size : 1);
        if (!copy)
            return eAudioErrMemory;
        std::memcpy(copy, static_cast<const uint8_t*>(info->mpData) + offset, size);
        *block = copy;
        *bytes = size;
        return eAudioOk;
    }
    // A file source given with the sound takes the place of the host's.
    AudioFileSource& files = info && info->mpUserFile ? *info->mpUserFile : *mpHost;
    if (!name)
        return eAudioErrFileNotFound;
    uint32_t size = 0;
    void* handle = nullptr;
    if (AudioResult result = files.FileOpen(name, &size, &handle); result != eAudioOk)
        return result;
    AudioResult result = eAudioOk;
    // Checked before the subtraction below, which would wrap if the offset were past the end. A
    // file of 100 bytes with offset 40 reads 60.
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
    // Once opened, the file is closed on success and failure alike, which is why errors above are
    // collected in result instead of returned.
    files.FileClose(handle);
    if (result != eAudioOk) {
        // data is still null if the failure came before the allocation; Free accepts that.
        Free(data);
        return result;
    }
    *block = data;
    *bytes = got;
    return eAudioOk;
}

// Describes the samples without copying them: mpData points into bytes, so that block must live as
// long as the sound. The sound is written only on success.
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
        // Drops a partial frame at the end: 1003 bytes of 16-bit stereo keep 1000, which makes 250
        // frames.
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

// Fills a local Sound and stores it in the slot last, so a call that returns an error leaves the
// slot free. *sound is then 0.
AudioResult AudioBackend::CreateSound(const char* name, uint32_t mode, const AudioCreateInfo* info,
                                      AudioSoundHandle* sound)
{
    if (!sound)
        return eAudioErrInvalidParam;
    *sound = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    uint32_t index = 0;
    // Takes the first slot that is not live and adds one only when there is none. Growing mSounds
    // can move its elements, so a Sound pointer must not be kept across this call.
    while (index < mSounds.size() && mSounds[index].mbLive)
        ++index;
    if (index >= kMaxSounds)
        return eAudioErrMemory;
    if (index == mSounds.size())
        mSounds.emplace_back();

    Sound created;
    // One more than the slot's last generation, so handles to the sound that was here before stop
    // matching.
    created.mGeneration = mSounds[index].mGeneration + 1;
    created.mMode = mode;
    // -1 loops without end: CountLoops and FeedStream count down only values above 0.
    created.mLoopCount = (mode & eAudioModeLoopNormal) ? -1 : 0;
    created.mpUserData = info ? info->mpUserData : nullptr;
    // A stream reads through the reader in info, so neither name nor ReadFile is used for it.
    if (mode & eAudioModeCreateStream) {
        if (AudioResult result = CreateStream(created, info); result != eAudioOk)
            return result;
        created.mbLive = true;
        mSounds[index] = std::move(created);
        *sound = mSounds[index].mGeneration << kSoundIndexBits | (index + 1);
        return eAudioOk;
    }
    void* block = nullptr;
    uint32_t bytes = 0;
    AudioResult result = ReadFile(name, info, mode, &block, &bytes);
    if (result == eAudioOk)
        result = Decode(created, block, bytes, info, mode);
    if (result == eAudioOk)
        result = DeviceLoad(index, created.mSamples);
    if (result != eAudioOk) {
        // Also reached with a null block, when ReadFile itself failed.
        Free(block);
        // A sound opened in the background fails later, through its state.
        if (!(mode & eAudioModeNonBlocking) || result == eAudioErrMemory)
            return result;
        // The samples pointed into the block just freed. The sound still goes live, so the caller
        // gets a handle and finds the error through GetOpenState; running out of memory is
        // returned at once.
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

// Takes a slot index, not a handle. A state of error is final and is not overwritten.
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
    // Ends the voices before their samples go away. Other methods also count on an active channel
    // having a live sound.
    for (Channel& channel : mChannels)
        if (channel.mbActive && channel.mSound == sound)
            EndChannel(channel);
    const uint32_t index = uint32_t(found - mSounds.data());
    if (found->mpStream)
        found->mpStream->Abandon();
    else if (found->mState != eAudioOpenError)
        DeviceUnload(index);
    // Follows DeviceUnload, because the samples given to the device lie in this block.
    Free(found->mpBlock);
    const uint32_t generation = found->mGeneration;
    *found = Sound();
    // Kept through the reset, so that the next sound in this slot gets a higher generation and old
    // handles stay invalid.
    found->mGeneration = generation;
    return eAudioOk;
}

AudioResult AudioBackend::GetOpenState(AudioSoundHandle sound, AudioOpenState* state) const
{
    Sound* found = const_cast<AudioBackend*>(this)->FindSound(sound);
    if (!found || !state)
        return eAudioErrInvalidHandle;
    // Reading the state may first have to fetch it from the stream, which changes the Sound; hence
    // the casts in this const method.
    const_cast<AudioBackend*>(this)->SyncStream(*found);
    *state = found->mState;
    return eAudioOk;
}

AudioResult AudioBackend::GetLength(AudioSoundHandle sound, uint32_t* milliseconds) const
{
    Sound* found = const_cast<AudioBackend*>(this)->FindSound(sound);
    if (!found || !milliseconds)
        return eAudioErrInvalidHandle;
    const_cast<AudioBackend*>(this)->SyncStream(*found);
    // The length is known only once the sound is open: a failed one gives a format error, one
    // still loading "not ready". 66150 frames at 44100 Hz are 1500 ms.
    if (found->mState != eAudioOpenReady && found->mState != eAudioOpenPlaying)
        return found->mState == eAudioOpenError ? eAudioErrFormat : eAudioErrNotReady;
    *milliseconds = uint32_t(uint64_t(found->mSamples.mFrames) * 1000 / uint64_t(found->mSamples.mFrequency));
    return eAudioOk;
}

AudioResult AudioBackend::GetDefaultFrequency(AudioSoundHandle sound, float* frequency) const
{
    Sound* found = const_cast<AudioBackend*>(this)->FindSound(sound);
    if (!found || !frequency)
        return eAudioErrInvalidHandle;
    const_cast<AudioBackend*>(this)->SyncStream(*found);
    *frequency = float(found->mSamples.mFrequency);
    return eAudioOk;
}

// Takes effect at the next PlaySound; channels already playing keep their own count.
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
