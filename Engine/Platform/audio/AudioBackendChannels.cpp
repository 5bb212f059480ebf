// AudioBackend: the channels that play sounds, and what they ask of the device.
#include "Platform/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

namespace {

// The low 8 bits of a channel handle hold the voice number plus one, which leaves room for 255
// channels; the bits above hold the generation.
constexpr uint32_t kChannelIndexBits = 8;
// Groups nest this deep at most (a cycle is refused; this only bounds the walk).
constexpr int kMaxGroupDepth = 32;

} // namespace

// Voice 4 in generation 3 gives 3 << 8 | 5 = 773. The plus one leaves 0 free to mean "no channel".
AudioChannelHandle AudioBackend::HandleOf(const Channel& channel) const
{
    return channel.mGeneration << kChannelIndexBits | uint32_t(VoiceOf(channel) + 1);
}

// Undoes HandleOf and sets *result to the reason when nothing is found. EndChannel raises the
// generation, so a slot in use again does not answer to its old handle.
AudioBackend::Channel* AudioBackend::FindChannel(AudioChannelHandle channel, AudioResult* result)
{
    // For 773 this is 5 - 1 = 4. A low byte of 0 wraps to the largest uint32_t and fails the range
    // check below.
    const uint32_t index = (channel & ((1u << kChannelIndexBits) - 1)) - 1;
    *result = eAudioErrInvalidHandle;
    if (channel == 0 || index >= mChannels.size())
        return nullptr;
    Channel& found = mChannels[index];
    // The mark outlives the theft: the old owner hears that the channel was taken, not that the
    // handle is bad, until the same slot is stolen again.
    if (found.mStolenHandle == channel)
        *result = eAudioErrChannelStolen;
    if (!found.mbActive || found.mGeneration != channel >> kChannelIndexBits)
        return nullptr;
    *result = eAudioOk;
    return &found;
}

// The lookup writes nothing to the backend, so const callers can share it through the cast.
const AudioBackend::Channel* AudioBackend::FindChannel(AudioChannelHandle channel, AudioResult* result) const
{
    return const_cast<AudioBackend*>(this)->FindChannel(channel, result);
}

// Gives -1 for a stale or invalid handle and drops the reason.
int AudioBackend::VoiceOfHandle(AudioChannelHandle channel) const
{
    AudioResult result;
    const Channel* found = FindChannel(channel, &result);
    return found ? VoiceOf(*found) : -1;
}

// Folds the channel, its groups and its sound into one set of values for the device. It is worked
// out anew on each call, so group settings are not written into the channel and can change later
// without loss.
AudioBackend::VoiceState AudioBackend::StateOf(const Channel& channel) const
{
    VoiceState state;
    state.mGain = channel.mVolume;
    state.mbPaused = channel.mbPaused;
    int depth = 0;
    // Volumes multiply up the parent chain, and a single mute or pause on the way is enough. A
    // channel at 0.5 in a group at 0.8 under a parent at 0.5 comes out at 0.2.
    for (const Group* group = FindGroup(channel.mGroup); group && depth < kMaxGroupDepth;
         group = FindGroup(group->mParent), ++depth) {
        state.mGain *= group->mbMute ? 0.0f : group->mVolume;
        state.mbPaused = state.mbPaused || group->mbPaused;
    }
    const Sound* sound = FindSound(channel.mSound);
    // Pitch is the ratio to the sound's own rate: 22050 on a 44100 sound gives 0.5. The base of 1
    // avoids a division by zero when the sound is gone or has no rate.
    const float base = sound && sound->mSamples.mFrequency ? float(sound->mSamples.mFrequency) : 1.0f;
    state.mPitch = channel.mFrequency / base;
    state.mSendGain = RoomGain(channel.mRoom);
    // A stream loops in its loader, not in its voice.
    state.mbLooping = channel.mLoopCount != 0 && !channel.mbStream;
    state.mPan = channel.mPan;
    return state;
}

// Sends the full state, so a setter need not know which device value its field affects.
void AudioBackend::Apply(Channel& channel)
{
    DeviceApply(VoiceOf(channel), StateOf(channel));
}

// Groups keep no list of their channels, so a change to a group recomputes every active one.
void AudioBackend::ApplyAll()
{
    for (Channel& channel : mChannels)
        if (channel.mbActive)
            Apply(channel);
}

// Stops the voice, frees the slot for PlaySound and makes the current handle stale. The callback
// is cleared without being called, so a caller that must report the end has to copy it first,
// along with the handle.
void AudioBackend::EndChannel(Channel& channel)
{
    DeviceStop(VoiceOf(channel));
    channel.mbStream = false;
    channel.mQueuedCount = 0;
    // Ending a slot that is already inactive must not lower the count a second time.
    if (channel.mbActive)
        --mActiveChannels;
    channel.mbActive = false;
    channel.mpCallback = nullptr;
    channel.mpUserData = nullptr;
    ++channel.mGeneration;
}

// Picks a slot, resets it and starts the device voice. The checks that can fail come before a
// channel is touched, and *channel stays 0 when one of them does.
AudioResult AudioBackend::PlaySound(AudioSoundHandle sound, bool paused, AudioChannelHandle* channel)
{
    if (!channel)
        return eAudioErrInvalidParam;
    *channel = 0;
    if (!mbInitialized)
        return eAudioErrUninitialized;
    Sound* found = FindSound(sound);
    if (!found)
        return eAudioErrInvalidHandle;
    // A stream gets ready on its own; without this copy of its state it would still be refused
    // below.
    SyncStream(*found);
    if (found->mState == eAudioOpenError)
        return eAudioErrFormat;
    if (found->mState != eAudioOpenReady && found->mState != eAudioOpenPlaying)
        return eAudioErrNotReady;
    Channel* chosen = nullptr;
    if (found->mpStream) {
        // A stream has one read position: it plays on one channel at a time.
        for (Channel& other : mChannels)
            if (other.mbActive && other.mSound == sound)
                EndChannel(other);
    }
    // The lowest free slot wins. A stream's previous channel has been ended by now, so its slot
    // counts as free too.
    for (Channel& candidate : mChannels)
        if (!chosen && !candidate.mbActive)
            chosen = &candidate;
    if (!chosen) {
        // Every voice plays: the oldest gives way.
        chosen = &mChannels[0];
        // mStartSerial grows with each play, so the smallest value marks the channel that started
        // first.
        for (Channel& candidate : mChannels)
            if (candidate.mStartSerial < chosen->mStartSerial)
                chosen = &candidate;
        // Copied before EndChannel, which raises the generation and clears both the callback and
        // its user data.
        const AudioChannelHandle stolen = HandleOf(*chosen);
        AudioChannelCallback callback = chosen->mpCallback;
        void* userData = chosen->mpUserData;
        EndChannel(*chosen);
        chosen->mStolenHandle = stolen;
        // The slot is already ended and marked, so asking about this handle from within the
        // callback gives eAudioErrChannelStolen.
        if (callback)
            callback(stolen, userData, eAudioChannelVirtual, 1);
    }
    // Each start resets the settings, so nothing carries over from the slot's last sound.
    // mGeneration and mStolenHandle are left alone: the first changes when a channel ends, the
    // second still answers the previous owner.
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
    started.mPan = 0.0f;
    started.mLastFrame = 0;
    started.mbStream = found->mpStream != nullptr;
    started.mQueuedCount = 0;
    if (started.mbStream) {
        // On the first play the chunks loaded since CreateStream already begin at the start, so
        // setting the loop count is enough. Later plays must go back to frame 0.
        if (found->mbStreamUsed)
            found->mpStream->Restart(0, started.mLoopCount);
        else
            found->mpStream->SetLoops(started.mLoopCount);
        found->mbStreamUsed = true;
        // The voice is started before FeedStream queues the ready chunks on it. The Wake that
        // follows gets the loader going even if no chunk was ready.
        DeviceStartStream(VoiceOf(started), StateOf(started));
        FeedStream(started);
        mLoader.Wake();
    } else {
        // The device knows the sound by its slot index, the one CreateSound gave to DeviceLoad.
        DeviceStart(VoiceOf(started), uint32_t(found - mSounds.data()), StateOf(started));
    }
    *channel = HandleOf(started);
    return eAudioOk;
}

// A second Stop with the same handle returns eAudioErrInvalidHandle, since the first made it
// stale.
AudioResult AudioBackend::Stop(AudioChannelHandle channel)
{
    AudioResult result;
    if (Channel* found = FindChannel(channel, &result))
        EndChannel(*found);
    return result;
}

// A paused channel still counts as playing. For a stale handle *playing is false and the result
// tells why.
AudioResult AudioBackend::IsPlaying(AudioChannelHandle channel, bool* playing) const
{
    AudioResult result;
    const Channel* found = FindChannel(channel, &result);
    if (playing)
        *playing = found != nullptr;
    return result;
}

// The setters' common path. A bad handle is reported before a bad value, whose verdict the caller
// passes in check. An unchanged value returns without a device call.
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

// A null value pointer is accepted: the call then only tests the handle.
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
    // Negative, infinite and NaN volumes become 0 instead of an error; values above 1 pass
    // unchanged. A stored NaN would also never compare equal, defeating the test for a change.
    return SetChannelField(channel, &Channel::mVolume, std::isfinite(volume) && volume > 0.0f ? volume : 0.0f);
}

AudioResult AudioBackend::GetVolume(AudioChannelHandle channel, float* volume) const
{
    return GetChannelField(channel, &Channel::mVolume, volume);
}

AudioResult AudioBackend::SetFrequency(AudioChannelHandle channel, float frequency)
{
    // Refused rather than clamped: StateOf turns this rate into the pitch, which must stay above
    // zero.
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
    // An active channel's sound can be found, because ReleaseSound ends its channels before it
    // clears the slot.
    Sound* sound = FindSound(found->mSound);
    const Samples& samples = sound->mSamples;
    // 500 ms at 44100 Hz is frame 22050. The product needs 64 bits: 100000 ms would give 4.41
    // billion before the division.
    const uint64_t frame = uint64_t(milliseconds) * uint64_t(samples.mFrequency) / 1000;
    // A position at or past the end is refused. A stream with a frame count of 0 offers no end to
    // check against, so it takes the position as given.
    if (frame >= samples.mFrames && !(found->mbStream && samples.mFrames == 0))
        return eAudioErrInvalidParam;
    // CountLoops compares against this frame; left old, a jump back in a whole sound would count
    // as a finished pass. For a stream, GetPosition falls back on it while nothing is queued.
    found->mLastFrame = uint32_t(frame);
    if (found->mbStream) {
        // What the voice holds is of the old place: it waits for the loader.
        DeviceStreamFlush(VoiceOf(*found));
        found->mQueuedCount = 0;
        // Passes on the loops the channel has left, so a seek does not give back passes already
        // counted.
        sound->mpStream->Restart(frame, found->mLoopCount);
        mLoader.Wake();
        return eAudioOk;
    }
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
    uint32_t frame = const_cast<AudioBackend*>(this)->DeviceGetFrame(VoiceOf(*found));
    if (found->mbStream) {
        // The voice counts from its oldest queued chunk; a pass may end
        // within what it holds.
        uint64_t place = found->mLastFrame;
        uint64_t offset = frame;
        // Walks the queue until the offset falls within a chunk. With chunks of 1000 frames
        // starting at 9000 and, after a loop, at 0, an offset of 1300 uses up the first and lands
        // on frame 300.
        for (int i = 0; i < found->mQueuedCount; ++i) {
            place = found->mQueued[i].mStart + offset;
            if (offset < uint64_t(found->mQueued[i].mFrames))
                break;
            offset -= uint64_t(found->mQueued[i].mFrames);
            place = found->mQueued[i].mStart + uint64_t(found->mQueued[i].mFrames);
        }
        frame = uint32_t(std::min<uint64_t>(place, UINT32_MAX));
    }
    *milliseconds = uint32_t(uint64_t(frame) * 1000 / uint64_t(samples.mFrequency));
    return eAudioOk;
}

AudioResult AudioBackend::SetLoopCount(AudioChannelHandle channel, int count)
{
    AudioResult result;
    Channel* found = FindChannel(channel, &result);
    // Has to come before SetChannelField, which stores the new count and would hide the change.
    if (found && found->mbStream && found->mLoopCount != count) {
        AudioStream& stream = *FindSound(found->mSound)->mpStream;
        // Before its first chunk is heard the stream starts over with the
        // new count, so that no pass decoded ahead under the old one plays.
        if (found->mQueuedCount == 0 && found->mLastFrame == 0)
            stream.Restart(0, count);
        else
            stream.SetLoops(count);
        mLoader.Wake();
    }
    // CountLoops does not follow the frame while the count is 0 or negative, so mLastFrame may be
    // old. Reading it afresh keeps the next check from seeing a wrap that belongs to the time
    // before this count.
    if (found)
        found->mLastFrame = found->mbStream ? found->mLastFrame : DeviceGetFrame(VoiceOf(*found));
    return SetChannelField(channel, &Channel::mLoopCount, count);
}

AudioResult AudioBackend::SetPan(AudioChannelHandle channel, float pan)
{
    // A pan of 1.5 becomes 1, and NaN or infinity goes to the centre.
    const float clamped = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    return SetChannelField(channel, &Channel::mPan, clamped);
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
    // Stored in millibels; StateOf converts it with RoomGain.
    return SetChannelField(channel, &Channel::mRoom, millibels);
}

AudioResult AudioBackend::SetUserData(AudioChannelHandle channel, void* userData)
{
    // PlaySound and EndChannel both clear this and the callback, so they have to be set again
    // after each play.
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

// Overwrites each active channel's own pause flag, so unpausing also resumes channels that were
// paused one by one. Group pauses are untouched and still hold their channels.
void AudioBackend::SetAllChannelsPaused(bool paused)
{
    for (Channel& channel : mChannels)
        if (channel.mbActive) {
            channel.mbPaused = paused;
            Apply(channel);
        }
}
