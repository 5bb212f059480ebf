#pragma once

#include <deque>
#include <vector>

#include "Platform/audio/AudioBackend.h"

// A backend without output for tests: its voices play on a virtual clock
// that each Update advances by a set step (scaled by the voice's pitch), so
// channels end, loop and report positions as a device would, on any machine
// (a streamed voice plays through the chunks queued to it on the same clock).
// Tests script what a device would do: a failing open, the open states a
// background open goes through, the memory a loaded sound takes from the
// memory callbacks, and an out-of-memory report of the library itself.
class FakeAudioBackend : public AudioBackend {
public:
    struct Voice {
        bool mbStarted = false;
        bool mbEnded = false;
        uint32_t mSound = 0;
        uint32_t mFrames = 0;
        int32_t mFrequency = 0;
        double mFrame = 0.0;
        VoiceState mState;
        // A streamed voice: the frames of each chunk it holds; mFrame counts
        // into the first.
        bool mbStream = false;
        std::deque<uint32_t> mChunks;
    };

    FakeAudioBackend() = default;
    ~FakeAudioBackend() override;

    // ---- scripts ----
    // Init answers eAudioErrOutput.
    bool mbFailOpen = false;
    // Milliseconds each Update moves the clock.
    uint32_t mStepMilliseconds = 16;
    // Bytes each loaded sound takes from the memory callbacks besides its
    // samples (0: none); a failure makes the load fail with eAudioErrMemory.
    size_t mLoadBytes = 0;
    // The states of the next background opens, one list per sound, one state
    // per Update; the last state stays.
    std::deque<std::vector<AudioOpenState>> mOpenStates;
    // Reports an out-of-memory of the library itself (the system callback).
    void RaiseOutOfMemory() { ReportSystemEvent(eAudioEventMemoryAllocationFailed); }

    // ---- what a device would have been told ----
    // The voice of a live channel; null for a stale handle.
    const Voice* FindVoice(AudioChannelHandle channel) const
    {
        const int voice = VoiceOfHandle(channel);
        return voice < 0 ? nullptr : &mVoices[size_t(voice)];
    }
    // Reverb changes that reached the device.
    int mReverbChanges = 0;
    AudioReverbEfx mDeviceReverb;
    int mOpenCount = 0;

protected:
    AudioResult DeviceOpen(const AudioInitParams& params) override;
    void DeviceClose() override;
    AudioResult DeviceLoad(uint32_t sound, const Samples& samples) override;
    void DeviceUnload(uint32_t sound) override;
    void DeviceStart(int voice, uint32_t sound, const VoiceState& state) override;
    void DeviceStop(int voice) override;
    void DeviceApply(int voice, const VoiceState& state) override;
    bool DeviceIsPlaying(int voice) override;
    uint32_t DeviceGetFrame(int voice) override;
    void DeviceSetFrame(int voice, uint32_t frame) override;
    void DeviceSetReverb(const AudioReverbEfx& reverb) override;
    void DeviceUpdate() override;
    AudioOpenState DeviceOpenState(uint32_t sound) override;
    void DeviceStartStream(int voice, const VoiceState& state) override;
    void DeviceStreamQueue(int voice, const Samples& chunk) override;
    int DeviceStreamUnqueue(int voice, int queued) override;
    void DeviceStreamFlush(int voice) override;

private:
    struct Loaded {
        Samples mSamples;
        void* mpExtra = nullptr;
        // Background open states still to come.
        std::vector<AudioOpenState> mStates;
        size_t mNextState = 0;
    };

    std::vector<Voice> mVoices;
    std::vector<Loaded> mLoaded;
};
