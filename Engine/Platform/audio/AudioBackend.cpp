// AudioBackend: start-up, shutdown and the frame; the groups, sounds,
// channels and memory are in AudioBackend{Groups,Sounds,Channels,Memory}.cpp.
#include "Platform/audio/AudioBackend.h"

#include <cstring>

namespace {

constexpr int kMaxChannels = 255;

AudioHost& DefaultHost()
{
    // Built on the first call, so a backend constructed during static initialization still gets a
    // finished host; every backend without its own shares this one.
    static AudioHost sHost;
    return sHost;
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
    // Accepts 1 to 255 channels: 0 or 256 is refused here, before the device is touched.
    if (params.mChannels < 1 || params.mChannels > kMaxChannels || params.mSampleRate < 8000)
        return eAudioErrInvalidParam;
    // Nothing is changed before the device is open, so a failed open leaves the backend ready for
    // another Init.
    if (AudioResult result = DeviceOpen(params); result != eAudioOk)
        return result;
    mbInitialized = true;
    // Sized once here; a channel's voice number is its index in this vector.
    mChannels.assign(size_t(params.mChannels), Channel());
    mActiveChannels = 0;
    mGroups.assign(1, Group());
    mGroups[0].mbLive = true;
    std::strcpy(mGroups[0].mName, "master");
    mSounds.clear();
    mReverb = AudioReverbEfx();
    // The reverb is silent until SetReverbProperties gives it a gain.
    mReverb.mGain = 0.0f;
    DeviceSetReverb(mReverb);
    return eAudioOk;
}

void AudioBackend::Close()
{
    if (!mbInitialized)
        return;
    // Channels end first, while the sounds they play are still loaded.
    for (Channel& channel : mChannels)
        if (channel.mbActive)
            EndChannel(channel);
    for (uint32_t i = 0; i < mSounds.size(); ++i) {
        Sound& sound = mSounds[i];
        if (!sound.mbLive)
            continue;
        if (sound.mpStream)
            sound.mpStream->Abandon();
        // The device drops the sound before the samples it was loaded from are freed.
        DeviceUnload(i);
        Free(sound.mpBlock);
        sound = Sound();
    }
    mSounds.clear();
    mChannels.clear();
    mActiveChannels = 0;
    mGroups.clear();
    // Joined before the device goes: the loader frees the streams it held.
    mLoader.Stop();
    DeviceClose();
    mbInitialized = false;
}

AudioResult AudioBackend::Update()
{
    if (!mbInitialized)
        return eAudioErrUninitialized;
    DeviceUpdate();
    for (Channel& channel : mChannels) {
        if (!channel.mbActive)
            continue;
        CountLoops(channel);
        if (channel.mbStream ? FeedStream(channel) : DeviceIsPlaying(VoiceOf(channel)))
            continue;
        // Copied before EndChannel, because the callback runs on an ended channel: it must get the
        // handle that was playing, and the slot is already free if it starts another sound.
        const AudioChannelHandle handle = HandleOf(channel);
        AudioChannelCallback callback = channel.mpCallback;
        void* userData = channel.mpUserData;
        EndChannel(channel);
        if (callback)
            callback(handle, userData, eAudioChannelEnd, 0);
    }
    return eAudioOk;
}
