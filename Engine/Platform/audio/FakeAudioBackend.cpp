/*
 * Plays nothing and keeps the state a sound device would have, with voices moving on only in
 * DeviceUpdate, by mStepMilliseconds a call. A started voice is either a loaded sound, run against
 * its frame count, or a stream, run against the chunks queued on it. Open failures, memory taken
 * per load and the sequence of open states are set by fields.
 */
#include "Platform/audio/FakeAudioBackend.h"

#include <algorithm>

FakeAudioBackend::~FakeAudioBackend()
{
    Close();
}

AudioResult FakeAudioBackend::DeviceOpen(const AudioInitParams& params)
{
    if (mbFailOpen)
        return eAudioErrOutput;
    ++mOpenCount;
    mVoices.assign(size_t(params.mChannels), Voice());
    return eAudioOk;
}

void FakeAudioBackend::DeviceClose()
{
    for (Loaded& loaded : mLoaded)
        Free(loaded.mpExtra);
    mLoaded.clear();
    mVoices.clear();
}

AudioResult FakeAudioBackend::DeviceLoad(uint32_t sound, const Samples& samples)
{
    if (mLoaded.size() <= sound)
        mLoaded.resize(sound + 1);
    Loaded loaded;
    loaded.mSamples = samples;
    // The block is taken before the slot is written, so a failed Alloc leaves the slot without the
    // new samples.
    if (mLoadBytes) {
        loaded.mpExtra = Alloc(mLoadBytes);
        if (!loaded.mpExtra)
            return eAudioErrMemory;
    }
    mLoaded[sound] = loaded;
    return eAudioOk;
}

void FakeAudioBackend::DeviceUnload(uint32_t sound)
{
    if (sound < mLoaded.size()) {
        Free(mLoaded[sound].mpExtra);
        mLoaded[sound] = Loaded();
    }
}

// Each call for a loaded sound takes the next scripted list and answers its first state;
// DeviceUpdate reports the rest, one per call. For loading, loading, ready, the answer is loading
// and two updates give the others. With no list left the sound is ready at once.
AudioOpenState FakeAudioBackend::DeviceOpenState(uint32_t sound)
{
    if (mOpenStates.empty() || sound >= mLoaded.size())
        return eAudioOpenReady;
    Loaded& loaded = mLoaded[sound];
    loaded.mStates = mOpenStates.front();
    mOpenStates.pop_front();
    loaded.mNextState = 1;
    return loaded.mStates.empty() ? eAudioOpenReady : loaded.mStates[0];
}

void FakeAudioBackend::DeviceStart(int voice, uint32_t sound, const VoiceState& state)
{
    Voice& v = mVoices[size_t(voice)];
    v = Voice();
    v.mbStarted = true;
    v.mSound = sound;
    v.mFrames = mLoaded[sound].mSamples.mFrames;
    v.mFrequency = mLoaded[sound].mSamples.mFrequency;
    v.mState = state;
}

void FakeAudioBackend::DeviceStop(int voice)
{
    Voice& v = mVoices[size_t(voice)];
    v.mbStarted = false;
    v.mbStream = false;
    v.mChunks.clear();
}

void FakeAudioBackend::DeviceApply(int voice, const VoiceState& state)
{
    mVoices[size_t(voice)].mState = state;
}

// The ended flag is set only when DeviceUpdate runs a loaded sound out, so a paused voice or a
// stream still answers true.
bool FakeAudioBackend::DeviceIsPlaying(int voice)
{
    return !mVoices[size_t(voice)].mbEnded;
}

uint32_t FakeAudioBackend::DeviceGetFrame(int voice)
{
    return uint32_t(mVoices[size_t(voice)].mFrame);
}

void FakeAudioBackend::DeviceSetFrame(int voice, uint32_t frame)
{
    mVoices[size_t(voice)].mFrame = double(frame);
}

void FakeAudioBackend::DeviceSetReverb(const AudioReverbEfx& reverb)
{
    ++mReverbChanges;
    mDeviceReverb = reverb;
}

void FakeAudioBackend::DeviceUpdate()
{
    for (uint32_t i = 0; i < mLoaded.size(); ++i) {
        Loaded& loaded = mLoaded[i];
        if (loaded.mNextState < loaded.mStates.size())
            SetSoundOpenState(i, loaded.mStates[loaded.mNextState++]);
    }
    for (Voice& v : mVoices) {
        if (v.mbStream && !v.mState.mbPaused) {
            uint64_t queued = 0;
            for (uint32_t frames : v.mChunks)
                queued += frames;
            // A step of 20 ms at 48000 Hz and pitch 1 would add 960 frames; a stream that has run
            // out of chunks waits at the end of its queue.
            v.mFrame = std::min(double(queued),
                                v.mFrame + double(mStepMilliseconds) * v.mFrequency * v.mState.mPitch / 1000.0);
        }
        if (!v.mbStarted || v.mbEnded || v.mState.mbPaused)
            continue;
        if (v.mFrames == 0) {
            v.mbEnded = true;
            continue;
        }
        v.mFrame += double(mStepMilliseconds) * v.mFrequency * v.mState.mPitch / 1000.0;
        if (v.mFrame < v.mFrames)
            continue;
        // Whole passes are taken off at once, as a step may span several: frame 2300 of a
        // 1000-frame sound becomes 300.
        if (v.mState.mbLooping)
            v.mFrame -= double(v.mFrames) * double(uint64_t(v.mFrame / v.mFrames));
        else {
            v.mFrame = v.mFrames;
            v.mbEnded = true;
        }
    }
}

void FakeAudioBackend::DeviceStartStream(int voice, const VoiceState& state)
{
    Voice& v = mVoices[size_t(voice)];
    v = Voice();
    v.mbStream = true;
    v.mState = state;
}

void FakeAudioBackend::DeviceStreamQueue(int voice, const Samples& chunk)
{
    Voice& v = mVoices[size_t(voice)];
    v.mFrequency = chunk.mFrequency;
    v.mChunks.push_back(chunk.mFrames);
}

int FakeAudioBackend::DeviceStreamUnqueue(int voice, int queued)
{
    Voice& v = mVoices[size_t(voice)];
    int done = 0;
    // The position counts from the start of the front chunk, so each chunk removed is taken off
    // it: at frame 10000 with two chunks of 8192, one goes and 1808 remains.
    while (done < queued && !v.mChunks.empty() && v.mFrame >= double(v.mChunks.front())) {
        v.mFrame -= double(v.mChunks.front());
        v.mChunks.pop_front();
        ++done;
    }
    return done;
}

// The voice stays a stream, so chunks queued next play from frame 0.
void FakeAudioBackend::DeviceStreamFlush(int voice)
{
    Voice& v = mVoices[size_t(voice)];
    v.mChunks.clear();
    v.mFrame = 0.0;
}
