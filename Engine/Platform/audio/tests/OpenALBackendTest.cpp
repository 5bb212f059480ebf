// What only OpenAL Soft's backend does: open the system's output (the null
// output under ALSOFT_DRIVERS=null) and send channels to its EAX reverb.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/audio/OpenALBackend.h"
#include "Platform/audio/tests/AudioTestSignals.h"

namespace openal_backend_test {
namespace {

constexpr int kRate = 48000;

TEST(OpenALBackendTest, TheDeviceOutputOpensAndRendersNothingIntoMemory)
{
    OpenALBackend device(OpenALBackend::Output::eDevice);
    AudioInitParams params;
    params.mSampleRate = kRate;
    ASSERT_EQ(device.Init(params), eAudioOk);
    float frame[2];
    EXPECT_FALSE(device.Render(frame, 1)) << "only the loopback device renders for the caller";
    EXPECT_EQ(device.Update(), eAudioOk);
    device.Close();
    EXPECT_FALSE(device.IsInitialized());
}

// The energy left in the mix once a tone has stopped: the reverb's tail.
double TailAfterTone(OpenALBackend& backend, const AudioReverbEfx& reverb, int room)
{
    EXPECT_EQ(backend.SetReverbProperties(reverb), eAudioOk);
    const std::vector<uint8_t> file = audio_test::Wave(audio_test::Sine(kRate / 5, kRate, 440.0f, 0.5f), kRate);
    AudioCreateInfo info;
    info.mpData = file.data();
    info.mLength = uint32_t(file.size());
    AudioSoundHandle sound = 0;
    EXPECT_EQ(backend.CreateSound("tone.wav", eAudioModeOpenMemory, &info, &sound), eAudioOk);
    AudioChannelHandle channel = 0;
    EXPECT_EQ(backend.PlaySound(sound, false, &channel), eAudioOk);
    EXPECT_EQ(backend.SetReverbRoom(channel, room), eAudioOk);
    std::vector<float> mix(size_t(kRate / 5) * 2);
    backend.Render(mix.data(), kRate / 5);
    backend.Stop(channel);
    // Past the stop's own short fade.
    backend.Render(mix.data(), 2400);
    mix.resize(size_t(kRate / 10) * 2);
    backend.Render(mix.data(), kRate / 10);
    backend.ReleaseSound(sound);
    return audio_test::Rms(mix);
}

TEST(OpenALBackendTest, AChannelsRoomLevelSendsItToTheGlobalReverb)
{
    // A backend of its own for each case, so that no tail rings into the next.
    auto tail = [](float reverbGain, int room) {
        OpenALBackend backend(OpenALBackend::Output::eLoopback);
        AudioInitParams params;
        params.mSampleRate = kRate;
        EXPECT_EQ(backend.Init(params), eAudioOk);
        if (!backend.HasReverb())
            return -1.0;
        AudioReverbEfx hall;
        hall.mGain = reverbGain;
        hall.mLateReverbGain = 1.0f;
        hall.mReflectionsGain = 0.5f;
        hall.mDecayTime = 2.0f;
        return TailAfterTone(backend, hall, room);
    };
    const double wet = tail(1.0f, 0);
    if (wet < 0)
        GTEST_SKIP() << "this OpenAL Soft offers no EAX reverb";
    const double half = tail(1.0f, -2000);
    const double dry = tail(1.0f, -10000);
    const double silent = tail(0.0f, 0);
    EXPECT_GT(wet, 0.005) << "the tail rings on";
    EXPECT_NEAR(half / wet, 0.1, 0.01) << "room -2000: a tenth";
    EXPECT_LT(dry, wet * 0.001) << "room -10000: nothing reaches the reverb";
    EXPECT_LT(silent, wet * 0.001) << "a reverb at gain 0 is silent";
}

} // namespace
} // namespace openal_backend_test
