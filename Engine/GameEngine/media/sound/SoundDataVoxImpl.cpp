/*
 * Loads a voice file and gives it to the sound library in one of two ways. A sample is decoded at
 * once into a pool buffer; a stream gets mSource instead, whose file calls decode each piece as
 * the library asks for it. Both use the same decoder and voice data, so the library sound has to
 * go before either is replaced.
 */
#include "media/sound/SoundDataVoxImpl.h"

#include <algorithm>
#include <mutex>

#include "media/sound/FmodAudio.h"

SoundDataVoxImpl::~SoundDataVoxImpl()
{
    // The library may read through the source until its sound is gone.
    ReleaseSound();
}

void SoundDataVoxImpl::Fail(const String& name, const char* error)
{
    // Without voice data GetLength answers 0 and FileOpen refuses.
    mpVoiceData.reset();
    FinishOpen("SoundDataVoxImpl::Open", name, 0, error);
}

void SoundDataVoxImpl::Open(const String& name, uint32_t flags)
{
    // Comes first because an earlier stream may still read the voice data and decoder replaced
    // below.
    ReleaseSound();
    AudioBackend* system = FmodAudio::GetSystem();
    if (!system)
        return;
    const char* error = nullptr;
    mpVoiceData = VoiceData::Load(name, &error);
    if (!mpVoiceData)
        return Fail(name, error);
    if (!mpVoiceData->InitDecoder(&mDecoder))
        return Fail(name, "Speex cannot decode its mode");
    mPosition = 0;
    // With no flags a 0.4 second line is a sample and a 2 second line a stream. eSample makes the
    // long one a sample too, and eForceStream wins over both.
    mbStream =
        (flags & SoundData::eForceStream) || (mpVoiceData->mLength > kSampleSeconds && !(flags & SoundData::eSample));
    AudioCreateInfo info;
    info.mChannels = 1;
    info.mDefaultFrequency = mpVoiceData->mSampleRate;
    info.mFormat = eAudioFormatPcm16;
    info.mpUserData = this;
    AudioSoundHandle sound = 0;
    AudioResult result = eAudioOk;
    if (mbStream) {
        info.mpUserFile = &mSource;
        result = system->CreateSound(name.c_str(), kOpenMode, &info, &sound);
    } else {
        const uint32_t bytes = mpVoiceData->GetPcmSize();
        // Asks for at least one byte, so an empty voice does not look like a full pool.
        void* pcm = FmodAudio::PoolAlloc(bytes ? bytes : 1);
        if (!pcm)
            return Fail(name, "no memory in the sound pool");
        mpVoiceData->ReadSamples(&mDecoder, 0, pcm, bytes);
        info.mpData = pcm;
        info.mLength = bytes;
        result = system->CreateSound(name.c_str(), kOpenMode | eAudioModeOpenMemory, &info, &sound);
        FmodAudio::PoolFree(pcm);
    }
    if (result != eAudioOk || !sound)
        return Fail(name, FmodAudio::ErrorText(result));
    FinishOpen("SoundDataVoxImpl::Open", name, sound, nullptr);
}

float SoundDataVoxImpl::GetLength()
{
    // Comes from the voice data, so the length is known while the library sound is still opening.
    return mpVoiceData ? mpVoiceData->mLength : 0.0f;
}

AudioResult SoundDataVoxImpl::PcmSource::FileOpen(const char*, uint32_t* size, void** handle)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceOpenLock());
    if (!mpImpl->mpVoiceData)
        return eAudioErrFileNotFound;
    *size = mpImpl->mpVoiceData->GetPcmSize();
    *handle = mpImpl;
    mpImpl->mPosition = 0;
    return eAudioOk;
}

AudioResult SoundDataVoxImpl::PcmSource::FileClose(void*)
{
    // Nothing to free: the handle is the implementation itself, which keeps its voice data.
    return eAudioOk;
}

AudioResult SoundDataVoxImpl::PcmSource::FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceOpenLock());
    auto* impl = static_cast<SoundDataVoxImpl*>(handle);
    if (impl != mpImpl || !impl->mpVoiceData)
        return eAudioErrInvalidParam;
    impl->mpVoiceData->ReadSamples(&impl->mDecoder, impl->mPosition, buffer, size);
    // Counts PCM bytes, so the next read goes on where this one ended.
    impl->mPosition += size;
    *bytesRead = size;
    return eAudioOk;
}

AudioResult SoundDataVoxImpl::PcmSource::FileSeek(void* handle, uint32_t position)
{
    std::lock_guard<std::mutex> lock(FmodAudio::GetVoiceOpenLock());
    // Only the position moves; the next FileRead passes it to ReadSamples.
    static_cast<SoundDataVoxImpl*>(handle)->mPosition = position;
    return eAudioOk;
}
