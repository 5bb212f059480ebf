#pragma once

#include <memory>

#include "media/sound/SoundData.h"
#include "media/sound/VoiceData.h"
#include "Platform/audio/AudioHost.h"

// Voice lines ("vox"): the header loaded, the Speex packets decoded as the
// sound library reads them. A short line is decoded once and handed over as
// PCM in memory; a longer one is handed over as a raw PCM stream that the
// library pulls through this implementation's file calls.
class SoundDataVoxImpl : public SoundDataImpl {
public:
    // Loop normal, 2D, software mixing, raw data, non-blocking, low memory.
    static constexpr uint32_t kOpenMode = 0x0801104A;
    // Lines up to this long are decoded once.
    static constexpr float kSampleSeconds = 0.5f;

    explicit SoundDataVoxImpl(SoundData* owner) : SoundDataImpl(owner), mSource(this) {}
    ~SoundDataVoxImpl() override;

    void Open(const String& name, uint32_t flags) override;
    float GetLength() override;

    VoiceData* GetVoiceData() const { return mpVoiceData.get(); }
    const VoiceDecoder& GetDecoder() const { return mDecoder; }

private:
    // The PCM stream of the voice as the library reads it, under the
    // voice-open lock.
    class PcmSource : public AudioFileSource {
    public:
        explicit PcmSource(SoundDataVoxImpl* impl) : mpImpl(impl) {}
        AudioResult FileOpen(const char* name, uint32_t* size, void** handle) override;
        AudioResult FileClose(void* handle) override;
        AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) override;
        AudioResult FileSeek(void* handle, uint32_t position) override;

    private:
        SoundDataVoxImpl* mpImpl;
    };

    void Fail(const String& name, const char* error);

    std::unique_ptr<VoiceData> mpVoiceData;
    VoiceDecoder mDecoder;
    uint32_t mPosition = 0;
    PcmSource mSource;
};
