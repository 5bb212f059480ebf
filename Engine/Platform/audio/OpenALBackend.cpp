/*
 * Carries out what AudioBackend asks of its voices on OpenAL Soft, where voice i is source i and
 * mApplied remembers what that source was last given. DeviceOpen builds device, context and
 * sources before the reverb, and DeviceClose takes them down in the reverse sense. Plain and
 * streamed starts both end in DeviceApply, which sends only changed values unless a start or stop
 * has cleared mbValid. Streamed voices pass their buffers back and forth between the source's
 * queue and the spares in mStreamBuffers. AL_ALEXT_PROTOTYPES has to come before the AL headers,
 * which declare the extension functions called here only when it is defined.
 */
#define AL_ALEXT_PROTOTYPES
#include "Platform/audio/OpenALBackend.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Anything but two channels is taken as mono and anything but eAudioFormatPcm8 as 16-bit, so the
// samples must already be in one of these four layouts.
ALenum BufferFormat(int32_t channels, AudioSampleFormat format)
{
    if (format == eAudioFormatPcm8)
        return channels == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The parameters of AudioReverbEfx::kFloatFields, in its order.
constexpr ALenum kEffectFloats[AudioReverbEfx::kFloatFieldCount] = {
    AL_EAXREVERB_DENSITY,
    AL_EAXREVERB_DIFFUSION,
    AL_EAXREVERB_GAIN,
    AL_EAXREVERB_GAINHF,
    AL_EAXREVERB_GAINLF,
    AL_EAXREVERB_DECAY_TIME,
    AL_EAXREVERB_DECAY_HFRATIO,
    AL_EAXREVERB_DECAY_LFRATIO,
    AL_EAXREVERB_REFLECTIONS_GAIN,
    AL_EAXREVERB_REFLECTIONS_DELAY,
    AL_EAXREVERB_LATE_REVERB_GAIN,
    AL_EAXREVERB_LATE_REVERB_DELAY,
    AL_EAXREVERB_ECHO_TIME,
    AL_EAXREVERB_ECHO_DEPTH,
    AL_EAXREVERB_MODULATION_TIME,
    AL_EAXREVERB_MODULATION_DEPTH,
    AL_EAXREVERB_AIR_ABSORPTION_GAINHF,
    AL_EAXREVERB_HFREFERENCE,
    AL_EAXREVERB_LFREFERENCE,
    AL_EAXREVERB_ROOM_ROLLOFF_FACTOR,
};

// A mono source on a half circle in front of the listener (centre: where
// it always was); a stereo source's far side moved towards the near one.
void ApplyPan(ALuint source, float pan)
{
    constexpr float kHalfPi = 1.57079633f;
    constexpr float kSide = 0.52359878f; // 30 degrees, OpenAL Soft's own
    if (pan == 0.0f) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
        // Negative z is in front of the listener. Pan 1 gives (1, 0, 0), straight to the right;
        // pan 0.5 gives about (0.71, 0, -0.71), halfway between front and right.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, std::sin(pan * kHalfPi), 0.0f, -std::cos(pan * kHalfPi));
    }
    // Angles count anticlockwise: left is positive.
    const float angles[2] = {pan > 0.0f ? kSide - pan * 2.0f * kSide : kSide,
                             pan < 0.0f ? -kSide - pan * 2.0f * kSide : -kSide};
    // At pan 0.5 the left angle is 30 - 0.5 * 60 = 0 degrees and the right stays at -30; at pan 1
    // both are at -30. Only stereo buffers heed these angles, so position and angles are both set
    // without asking what the source plays.
    alSourcefv(source, AL_STEREO_ANGLES, angles);
}

} // namespace

OpenALBackend::~OpenALBackend()
{
    // Called here because once the base destructor runs, virtual calls no longer reach this
    // class's overrides.
    Close();
}

void OpenALBackend::MakeCurrent() const
{
    // The current context belongs to the whole process, so another backend may have put its own in
    // place since the last call. The comparison spares a switch when nothing changed.
    if (mpContext && alcGetCurrentContext() != mpContext)
        alcMakeContextCurrent(mpContext);
}

AudioResult OpenALBackend::DeviceOpen(const AudioInitParams& params)
{
    mpDevice = mOutput == Output::eLoopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
    if (!mpDevice)
        return eAudioErrOutput;
    // Both source counts ask for mChannels because a voice may be given a mono or a stereo sound.
    // The one auxiliary send is send 0, which ConnectSend uses.
    std::vector<ALCint> attributes = {ALC_FREQUENCY, params.mSampleRate, ALC_MONO_SOURCES, params.mChannels,
                                      ALC_STEREO_SOURCES, params.mChannels, ALC_MAX_AUXILIARY_SENDS, 1, ALC_HRTF_SOFT,
                                      ALC_FALSE,
                                      // What is mixed is what is heard: no
                                      // compression of loud mixes.
                                      ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
    if (mOutput == Output::eLoopback) {
        // A loopback context must be told its render format, so the device is asked first. Stereo
        // float fixes what Render writes: two floats a frame.
        if (!alcIsRenderFormatSupportedSOFT(mpDevice, params.mSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(mpDevice);
            mpDevice = nullptr;
            return eAudioErrOutput;
        }
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    }
    // The zero ends the attribute list, so it has to follow the loopback pairs.
    attributes.push_back(0);
    mpContext = alcCreateContext(mpDevice, attributes.data());
    if (!mpContext || !alcMakeContextCurrent(mpContext)) {
        DeviceClose();
        return eAudioErrOutput;
    }
    mSampleRate = params.mSampleRate;
    // Clears an older error, so that the check below speaks only of alGenSources.
    alGetError();
    mSources.assign(size_t(params.mChannels), 0);
    alGenSources(ALsizei(mSources.size()), mSources.data());
    if (alGetError() != AL_NO_ERROR) {
        // A failed alGenSources creates no sources; the zeros left in the list must not reach
        // alDeleteSources in DeviceClose.
        mSources.clear();
        DeviceClose();
        return eAudioErrOutput;
    }
    mApplied.assign(mSources.size(), Applied());
    mStreamBuffers.assign(mSources.size(), {});
    for (ALuint source : mSources) {
        // Every channel is a 2D sound: no distance, no direction.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        // Without rolloff, moving a source away from the listener for its pan does not make it
        // quieter by distance.
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // Needs the sources, since each one's send is connected here.
    CreateReverb(params.mChannels);
    return eAudioOk;
}

void OpenALBackend::CreateReverb(int voices)
{
    // Without the extension mSlot stays 0, which DeviceApply and DeviceSetReverb take as having no
    // reverb to set.
    if (!alcIsExtensionPresent(mpDevice, "ALC_EXT_EFX"))
        return;
    alGetError();
    alGenAuxiliaryEffectSlots(1, &mSlot);
    alGenEffects(1, &mEffect);
    if (alGetError() == AL_NO_ERROR)
        alEffecti(mEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    mFilters.assign(size_t(voices), 0);
    if (alGetError() == AL_NO_ERROR)
        alGenFilters(ALsizei(voices), mFilters.data());
    if (alGetError() != AL_NO_ERROR) {
        // No reverb then: the channels play dry.
        if (mSlot)
            alDeleteAuxiliaryEffectSlots(1, &mSlot);
        if (mEffect)
            alDeleteEffects(1, &mEffect);
        mSlot = 0;
        mEffect = 0;
        mFilters.clear();
        alGetError();
        return;
    }
    // The sends start out connected to nothing, until DeviceSetReverb brings a gain above 0.
    mbReverbOn = false;
    for (size_t i = 0; i < mFilters.size(); ++i) {
        // The type comes first, because the gains are parameters of the low-pass type. Both at 1
        // let the signal through unchanged.
        alFilteri(mFilters[i], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(mFilters[i], AL_LOWPASS_GAIN, 1.0f);
        alFilterf(mFilters[i], AL_LOWPASS_GAINHF, 1.0f);
        ConnectSend(i);
    }
}

void OpenALBackend::ConnectSend(size_t voice)
{
    // A source keeps a copy of the filter: given again after each change.
    alSource3i(mSources[voice], AL_AUXILIARY_SEND_FILTER, mbReverbOn ? ALint(mSlot) : ALint(AL_EFFECTSLOT_NULL), 0,
               ALint(mFilters[voice]));
}

void OpenALBackend::DeviceClose()
{
    if (mpContext) {
        MakeCurrent();
        // Sources go first: OpenAL refuses to delete a buffer or an effect slot that a source
        // still uses.
        if (!mSources.empty())
            alDeleteSources(ALsizei(mSources.size()), mSources.data());
        for (ALuint buffer : mBuffers)
            if (buffer)
                alDeleteBuffers(1, &buffer);
        for (std::vector<ALuint>& buffers : mStreamBuffers)
            if (!buffers.empty())
                alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
        if (!mFilters.empty())
            alDeleteFilters(ALsizei(mFilters.size()), mFilters.data());
        if (mSlot)
            alDeleteAuxiliaryEffectSlots(1, &mSlot);
        if (mEffect)
            alDeleteEffects(1, &mEffect);
        // A context should not be current while it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mpContext);
    }
    if (mpDevice)
        alcCloseDevice(mpDevice);
    // Back to the closed values, so that a second close finds nothing to do and a later DeviceOpen
    // starts from scratch.
    mpContext = nullptr;
    mpDevice = nullptr;
    mSources.clear();
    mFilters.clear();
    mBuffers.clear();
    mApplied.clear();
    mStreamBuffers.clear();
    mSlot = 0;
    mEffect = 0;
    mbReverbOn = false;
}

AudioResult OpenALBackend::DeviceLoad(uint32_t sound, const Samples& samples)
{
    MakeCurrent();
    // The sound id is the index: id 5 on an empty list makes six entries, and the 0 in the others
    // means no buffer.
    if (mBuffers.size() <= sound)
        mBuffers.resize(sound + 1, 0);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR)
        alBufferData(buffer, BufferFormat(samples.mChannels, samples.mFormat), samples.mpData, ALsizei(samples.mBytes),
                     samples.mFrequency);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        if (buffer)
            alDeleteBuffers(1, &buffer);
        // Running out of memory is also raised as a system event; any other refusal of the data is
        // answered as a bad format.
        if (error == AL_OUT_OF_MEMORY) {
            ReportSystemEvent(eAudioEventMemoryAllocationFailed);
            return eAudioErrMemory;
        }
        return eAudioErrFormat;
    }
    mBuffers[sound] = buffer;
    return eAudioOk;
}

void OpenALBackend::DeviceUnload(uint32_t sound)
{
    MakeCurrent();
    if (sound < mBuffers.size() && mBuffers[sound]) {
        // OpenAL does not delete a buffer that a source still holds, so voices playing this sound
        // must have gone through DeviceStop, which detaches it.
        alDeleteBuffers(1, &mBuffers[sound]);
        mBuffers[sound] = 0;
    }
}

// A voice that last streamed must have been through DeviceStop first, since mbStream is cleared
// there and not here.
void OpenALBackend::DeviceStart(int voice, uint32_t sound, const VoiceState& state)
{
    MakeCurrent();
    const ALuint source = mSources[size_t(voice)];
    // The buffer of a playing or paused source cannot be changed.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(sound < mBuffers.size() ? mBuffers[sound] : 0));
    // Rewinding puts the source in AL_INITIAL, the state in which DeviceApply starts it. Left in
    // AL_STOPPED, a plain sound would stay silent.
    alSourceRewind(source);
    mApplied[size_t(voice)].mbValid = false;
    DeviceApply(voice, state);
}

void OpenALBackend::DeviceStop(int voice)
{
    MakeCurrent();
    const ALuint source = mSources[size_t(voice)];
    alSourceStop(source);
    // Stopping has marked every queued buffer as processed, so all can be taken back. This must
    // happen before AL_BUFFER is set to 0, which empties the queue and would lose their names.
    if (mApplied[size_t(voice)].mbStream)
        ReclaimBuffers(size_t(voice), true);
    alSourcei(source, AL_BUFFER, 0);
    mApplied[size_t(voice)].mbValid = false;
    mApplied[size_t(voice)].mbStream = false;
}

// With all set the source must be stopped, because only processed buffers can be unqueued.
void OpenALBackend::ReclaimBuffers(size_t voice, bool all)
{
    const ALuint source = mSources[voice];
    ALint count = 0;
    alGetSourcei(source, all ? AL_BUFFERS_QUEUED : AL_BUFFERS_PROCESSED, &count);
    ALuint buffers[AudioStream::kChunks * 2];
    // Works in batches of the array's size, so a longer queue is emptied too.
    while (count > 0) {
        const ALsizei now = std::min<ALsizei>(count, ALsizei(std::size(buffers)));
        alSourceUnqueueBuffers(source, now, buffers);
        mStreamBuffers[voice].insert(mStreamBuffers[voice].end(), buffers, buffers + now);
        count -= now;
    }
}

void OpenALBackend::DeviceStartStream(int voice, const VoiceState& state)
{
    // Takes back what an earlier stream left and detaches a plain sound's buffer, since a source
    // holding one cannot queue others.
    DeviceStop(voice);
    MakeCurrent();
    const ALuint source = mSources[size_t(voice)];
    alSourceRewind(source);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    Applied& applied = mApplied[size_t(voice)];
    // Set before DeviceApply, which reads it to keep looping off.
    applied.mbStream = true;
    VoiceState noLoop = state;
    // A looping source would repeat its queue and never mark a buffer as processed, so
    // DeviceStreamUnqueue would get none back.
    noLoop.mbLooping = false;
    // The queue is still empty, so the play in DeviceApply ends at once in AL_STOPPED. The first
    // chunk then starts the source through ResumeStream, or DeviceApply does when a pause is
    // lifted.
    DeviceApply(voice, noLoop);
}

void OpenALBackend::DeviceStreamQueue(int voice, const Samples& chunk)
{
    MakeCurrent();
    std::vector<ALuint>& spare = mStreamBuffers[size_t(voice)];
    ALuint buffer = 0;
    if (!spare.empty()) {
        buffer = spare.back();
        spare.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    alGetError();
    alBufferData(buffer, BufferFormat(chunk.mChannels, chunk.mFormat), chunk.mpData, ALsizei(chunk.mBytes),
                 chunk.mFrequency);
    // A refused chunk is not queued, and its buffer returns to the spares for the next one.
    if (alGetError() != AL_NO_ERROR) {
        spare.push_back(buffer);
        return;
    }
    alSourceQueueBuffers(mSources[size_t(voice)], 1, &buffer);
    ResumeStream(size_t(voice));
}

void OpenALBackend::ResumeStream(size_t voice)
{
    // DeviceApply starts the queued chunks once the pause is lifted.
    if (mApplied[voice].mState.mbPaused)
        return;
    ALint current = AL_INITIAL;
    alGetSourcei(mSources[voice], AL_SOURCE_STATE, &current);
    // Playing a stopped source begins at the head of its queue, so buffers already heard should
    // have been unqueued by then.
    if (current == AL_STOPPED || current == AL_INITIAL)
        alSourcePlay(mSources[voice]);
}

int OpenALBackend::DeviceStreamUnqueue(int voice, int queued)
{
    MakeCurrent();
    const ALuint source = mSources[size_t(voice)];
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Never gives back more than the caller counts as queued: with 3 processed and 2 queued, 2
    // come off and the third waits for a later call.
    processed = std::min(processed, ALint(queued));
    if (processed <= 0)
        return 0;
    ALuint buffers[AudioStream::kChunks * 2];
    const ALsizei now = std::min<ALsizei>(processed, ALsizei(std::size(buffers)));
    alSourceUnqueueBuffers(source, now, buffers);
    mStreamBuffers[size_t(voice)].insert(mStreamBuffers[size_t(voice)].end(), buffers, buffers + now);
    return now;
}

void OpenALBackend::DeviceStreamFlush(int voice)
{
    MakeCurrent();
    // Stops first so that every buffer can be reclaimed. Unlike DeviceStop this leaves mbStream
    // and the applied state alone, so the next chunk queued starts the voice again unless it is
    // paused.
    alSourceStop(mSources[size_t(voice)]);
    ReclaimBuffers(size_t(voice), true);
    alSourceRewind(mSources[size_t(voice)]);
}

void OpenALBackend::DeviceApply(int voice, const VoiceState& state)
{
    MakeCurrent();
    const ALuint source = mSources[size_t(voice)];
    Applied& applied = mApplied[size_t(voice)];
    const bool all = !applied.mbValid;
    const VoiceState& last = applied.mState;
    if (all || last.mGain != state.mGain)
        alSourcef(source, AL_GAIN, state.mGain);
    // A pitch of 0 goes out as 0.0001, which keeps the value positive and the source all but
    // still.
    if (all || last.mPitch != state.mPitch)
        alSourcef(source, AL_PITCH, std::max(state.mPitch, 1e-4f));
    if (all || last.mbLooping != state.mbLooping)
        alSourcei(source, AL_LOOPING, state.mbLooping && !applied.mbStream ? AL_TRUE : AL_FALSE);
    if (all || last.mPan != state.mPan)
        ApplyPan(source, state.mPan);
    if (mSlot && (all || last.mSendGain != state.mSendGain)) {
        alFilterf(mFilters[size_t(voice)], AL_LOWPASS_GAIN, state.mSendGain);
        ConnectSend(size_t(voice));
    }
    // Worked out before applied.mState is overwritten, because last refers to that same object.
    const bool pauseKnown = !all && last.mbPaused == state.mbPaused;
    applied.mState = state;
    applied.mbValid = true;
    // Paused or playing as asked last time, and nothing since has changed
    // that but the source's own end.
    if (pauseKnown)
        return;
    ALint current = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &current);
    // A channel started paused is played and paused at once, so that its
    // position can be read and set like any other's.
    if (current == AL_INITIAL) {
        alSourcePlay(source);
        current = AL_PLAYING;
    }
    // A plain source in AL_STOPPED matches no branch, so a sound that has ended does not start
    // over when its pause is lifted.
    if (state.mbPaused && current == AL_PLAYING)
        alSourcePause(source);
    else if (!state.mbPaused && current == AL_PAUSED)
        alSourcePlay(source);
    else if (!state.mbPaused && applied.mbStream && current == AL_STOPPED) {
        // A stream queued while paused, or that ran dry: plays what it holds.
        ALint queued = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(source);
    }
}

bool OpenALBackend::DeviceIsPlaying(int voice)
{
    MakeCurrent();
    ALint current = AL_INITIAL;
    alGetSourcei(mSources[size_t(voice)], AL_SOURCE_STATE, &current);
    // Paused and not yet started count as playing. A stream that ran dry is stopped as well, so
    // false does not by itself mean its data is finished.
    return current != AL_STOPPED;
}

uint32_t OpenALBackend::DeviceGetFrame(int voice)
{
    MakeCurrent();
    ALint frame = 0;
    // For a stream the offset counts from the head of the queue, including finished buffers not
    // yet unqueued.
    alGetSourcei(mSources[size_t(voice)], AL_SAMPLE_OFFSET, &frame);
    return uint32_t(std::max(frame, 0));
}

void OpenALBackend::DeviceSetFrame(int voice, uint32_t frame)
{
    MakeCurrent();
    // The frame must lie inside the buffer; OpenAL rejects an offset beyond it and the position
    // stays as it was.
    alSourcei(mSources[size_t(voice)], AL_SAMPLE_OFFSET, ALint(frame));
}

void OpenALBackend::DeviceSetReverb(const AudioReverbEfx& reverb)
{
    if (!mSlot)
        return;
    MakeCurrent();
    // OpenAL rejects a value out of range and keeps the old one, so the fields are clamped before
    // they are sent.
    const AudioReverbEfx r = reverb.Clamped();
    for (int i = 0; i < AudioReverbEfx::kFloatFieldCount; ++i)
        alEffectf(mEffect, kEffectFloats[i], r.*AudioReverbEfx::kFloatFields[i].mpField);
    alEffectfv(mEffect, AL_EAXREVERB_REFLECTIONS_PAN, r.mReflectionsPan);
    alEffectfv(mEffect, AL_EAXREVERB_LATE_REVERB_PAN, r.mLateReverbPan);
    alEffecti(mEffect, AL_EAXREVERB_DECAY_HFLIMIT, r.mbDecayHFLimit ? AL_TRUE : AL_FALSE);
    // The slot takes a copy of the effect.
    const bool on = r.mGain > 0.0f;
    // Comes after all the parameters and on every call, on or off: a change to mEffect alone would
    // not be heard.
    alAuxiliaryEffectSloti(mSlot, AL_EFFECTSLOT_EFFECT, on ? ALint(mEffect) : ALint(AL_EFFECT_NULL));
    // The sends depend only on whether the reverb is on, so they are redone just when that flips.
    if (on == mbReverbOn)
        return;
    mbReverbOn = on;
    for (size_t voice = 0; voice < mSources.size(); ++voice)
        ConnectSend(voice);
}

bool OpenALBackend::Render(float* out, int frames)
{
    if (mOutput != Output::eLoopback || !mpDevice || !out || frames <= 0)
        return false;
    MakeCurrent();
    // Also moves the device's clock: 480 frames at 48000 Hz are 10 ms. The memory at out must hold
    // frames * 2 floats.
    alcRenderSamplesSOFT(mpDevice, out, frames);
    return true;
}
