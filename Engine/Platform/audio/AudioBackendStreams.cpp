// AudioBackend: streamed sounds, fed chunk by chunk from the loader thread,
// and the counting of a whole sound's loops.
#include "Platform/audio/AudioBackend.h"

#include <algorithm>

// Lets a stream give its memory back through a plain function pointer, with the backend passed as
// the first argument.
void AudioBackend::FreeStreamMemory(void* backend, void* block)
{
    static_cast<AudioBackend*>(backend)->Free(block);
}

// Takes ownership of the reader at once, so it is destroyed even when the call fails. The stream
// is added to the loader last, with its loops already set.
AudioResult AudioBackend::CreateStream(Sound& sound, const AudioCreateInfo* info)
{
    std::unique_ptr<AudioStreamReader> reader(info ? info->mpStream : nullptr);
    if (!reader)
        return eAudioErrInvalidParam;
    void* memory = Alloc(kStreamPoolBytes);
    if (!memory)
        return eAudioErrMemory;
    sound.mpStream = std::make_shared<AudioStream>(std::move(reader), memory, &FreeStreamMemory, this);
    sound.mpStream->SetLoops(sound.mLoopCount);
    sound.mState = eAudioOpenLoading;
    mLoader.Add(sound.mpStream);
    return eAudioOk;
}

// Copies the outcome of opening from the stream into the Sound, once, when it is no longer
// loading. Methods that need the state or format call this first.
void AudioBackend::SyncStream(Sound& sound)
{
    if (!sound.mpStream || sound.mState != eAudioOpenLoading)
        return;
    const AudioOpenState state = sound.mpStream->GetState();
    if (state == eAudioOpenLoading)
        return;
    if (state == eAudioOpenReady) {
        const AudioStreamFormat& format = sound.mpStream->GetFormat();
        sound.mSamples.mChannels = format.mChannels;
        sound.mSamples.mFrequency = format.mFrequency;
        sound.mSamples.mFormat = eAudioFormatPcm16;
        sound.mSamples.mFrames = uint32_t(std::min<uint64_t>(format.mFrames, UINT32_MAX));
    }
    sound.mState = state;
}

void AudioBackend::WaitForStreams()
{
    mLoader.WaitIdle();
}

// Takes back the chunks the voice has finished and queues new ones in their place. Returns false
// once nothing is queued and the stream is drained.
bool AudioBackend::FeedStream(Channel& channel)
{
    Sound* sound = FindSound(channel.mSound);
    if (!sound || !sound->mpStream)
        return false;
    AudioStream& stream = *sound->mpStream;
    const int voice = VoiceOf(channel);
    int done = std::min(DeviceStreamUnqueue(voice, channel.mQueuedCount), channel.mQueuedCount);
    if (done > 0) {
        const Channel::Queued& last = channel.mQueued[done - 1];
        // The end of the last finished chunk, which GetPosition reports if the queue runs empty.
        channel.mLastFrame = uint32_t(std::min<uint64_t>(last.mStart + uint64_t(last.mFrames), UINT32_MAX));
        // Keeps the list in step with the voice: with 3 queued and 2 done, the third moves to the
        // front and the count becomes 1.
        std::copy(channel.mQueued + done, channel.mQueued + channel.mQueuedCount, channel.mQueued);
        channel.mQueuedCount -= done;
    }
    bool took = false;
    while (channel.mQueuedCount < AudioStream::kChunks) {
        const bool got = stream.TakeReady([&](const AudioStream::Chunk& chunk) {
            // The loops left are the channel's: a restart (a seek) goes on with them.
            if (chunk.mbPassEnd && channel.mLoopCount > 0)
                --channel.mLoopCount;
            // An empty chunk can still mark the end of a pass, so it is counted above before being
            // skipped here.
            if (chunk.mFrames <= 0)
                return;
            Samples samples = sound->mSamples;
            samples.mpData = chunk.mpData;
            samples.mFrames = uint32_t(chunk.mFrames);
            // Two bytes a sample, as SyncStream sets streams to 16-bit: 1024 stereo frames make
            // 4096 bytes.
            samples.mBytes = samples.mFrames * uint32_t(samples.mChannels) * 2;
            DeviceStreamQueue(voice, samples);
            channel.mQueued[channel.mQueuedCount++] = {chunk.mStart, chunk.mFrames};
        });
        if (!got)
            break;
        took = true;
    }
    // Chunks taken leave room for the loader to decode further ahead.
    if (took || done > 0)
        mLoader.Wake();
    return channel.mQueuedCount > 0 || !stream.IsDrained();
}

void AudioBackend::CountLoops(Channel& channel)
{
    if (channel.mbStream || channel.mLoopCount <= 0)
        return;
    // A whole sound loops in its voice: each time the frame goes back, a
    // pass has ended. The last pass plays without looping and stops.
    const uint32_t frame = DeviceGetFrame(VoiceOf(channel));
    // From frame 40000 to 300 is a wrap, and only then is the count lowered. At 0 Apply turns
    // looping off in the voice, so a count of 2 plays three passes.
    if (frame < channel.mLastFrame && --channel.mLoopCount == 0)
        Apply(channel);
    channel.mLastFrame = frame;
}

bool AudioBackend::IsStream(AudioSoundHandle sound) const
{
    const Sound* found = FindSound(sound);
    return found && found->mpStream;
}
