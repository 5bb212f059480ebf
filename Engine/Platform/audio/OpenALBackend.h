#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "Platform/audio/AudioBackend.h"

// The backend over OpenAL Soft: one source per channel, the channel's gain
// (its volume times its groups') and pause state applied by AudioBackend, one
// auxiliary effect slot with an EAX reverb for the global reverb, and a send
// to it from every source through a low-pass filter whose gain is the
// channel's room level; a reverb whose gain is 0 is taken out of the mix
// (the slot holds no effect, no source sends). A streamed channel queues its
// chunks as buffers of its own, given back once played. A mono source is
// placed by its pan on a half circle in front of the listener; a stereo
// source plays each side through its own stereo angle (a pan narrows the far
// side towards the near one, so the far channel is heard at the near side).
// OpenAL Soft's own allocations (its copies of the
// samples, its mixer) are its own: only our decoded samples use the memory
// callbacks.
//
// eDevice plays on the system's output (OpenAL Soft's driver list; the null
// output with ALSOFT_DRIVERS=null). eLoopback opens OpenAL Soft's loopback
// device: nothing plays until Render mixes the next frames into memory, so
// tests and benchmarks hear exactly what a frame gives. The context is made
// current by each call, so several backends may live one after another on
// the main thread.
class OpenALBackend : public AudioBackend {
public:
    enum class Output { eDevice, eLoopback };

    explicit OpenALBackend(Output output = Output::eDevice) : mOutput(output) {}
    ~OpenALBackend() override;

    // Loopback only: mixes `frames` stereo float frames into `out` (2 floats
    // each). False on a device output or before Init.
    bool Render(float* out, int frames);
    // Whether the device offers the EAX reverb (the global reverb is silent without).
    bool HasReverb() const { return mSlot != 0; }
    int GetSampleRate() const { return mSampleRate; }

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
    void DeviceStartStream(int voice, const VoiceState& state) override;
    void DeviceStreamQueue(int voice, const Samples& chunk) override;
    int DeviceStreamUnqueue(int voice, int queued) override;
    void DeviceStreamFlush(int voice) override;

private:
    // A streamed voice's buffers back to its free list, every one of them
    // once the voice is stopped.
    void ReclaimBuffers(size_t voice, bool all);
    // Plays a streamed voice that ran dry (or waited for its first chunk).
    void ResumeStream(size_t voice);
    void MakeCurrent() const;
    void CreateReverb(int voices);
    // Voice i's send to the reverb slot while the reverb is on, to nothing
    // while it is off: an effect whose output is silent costs no mixing.
    void ConnectSend(size_t voice);

    // What each voice was last given, so that an unchanged value is not set
    // again (each set makes OpenAL Soft recompute the voice in its mixer).
    struct Applied {
        VoiceState mState;
        bool mbValid = false;
        bool mbStream = false;
    };

    Output mOutput;
    ALCdevice* mpDevice = nullptr;
    ALCcontext* mpContext = nullptr;
    int mSampleRate = 0;
    std::vector<ALuint> mSources;
    std::vector<ALuint> mFilters;
    std::vector<ALuint> mBuffers;
    std::vector<Applied> mApplied;
    // Per voice, the buffers its stream may queue again.
    std::vector<std::vector<ALuint>> mStreamBuffers;
    ALuint mSlot = 0;
    ALuint mEffect = 0;
    bool mbReverbOn = false;
};
