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

// A loopback backend at kRate playing a looping tone on one channel.
struct TonePlayer {
    TonePlayer()
    {
        AudioInitParams params;
        params.mSampleRate = kRate;
        EXPECT_EQ(mBackend.Init(params), eAudioOk);
        AudioCreateInfo info;
        info.mpData = mFile.data();
        info.mLength = uint32_t(mFile.size());
        EXPECT_EQ(mBackend.CreateSound("tone.wav", eAudioModeOpenMemory | eAudioModeLoopNormal, &info, &mSound),
                  eAudioOk);
    }
    AudioChannelHandle Play()
    {
        AudioChannelHandle channel = 0;
        EXPECT_EQ(mBackend.PlaySound(mSound, false, &channel), eAudioOk);
        return channel;
    }
    // The next `frames` of the mix.
    std::vector<float> Render(int frames)
    {
        std::vector<float> mix(size_t(frames) * 2);
        mBackend.Render(mix.data(), frames);
        return mix;
    }
    double Rms(int frames) { return audio_test::Rms(Render(frames)); }

    std::vector<uint8_t> mFile = audio_test::Wave(audio_test::Sine(kRate / 10, kRate, 400.0f, 0.5f), kRate);
    OpenALBackend mBackend{OpenALBackend::Output::eLoopback};
    AudioSoundHandle mSound = 0;
};

TEST(OpenALBackendTest, AReverbAtGainZeroLeavesTheMixAsDryAndRingsAgainOnceRaised)
{
    // The same tone, sent fully to a silent reverb and sent nowhere.
    TonePlayer sent, dry;
    AudioReverbEfx hall;
    hall.mLateReverbGain = 1.0f;
    hall.mDecayTime = 2.0f;
    hall.mGain = 0.0f;
    ASSERT_EQ(sent.mBackend.SetReverbProperties(hall), eAudioOk);
    const AudioChannelHandle channel = sent.Play();
    ASSERT_EQ(sent.mBackend.SetReverbRoom(channel, 0), eAudioOk);
    ASSERT_EQ(dry.mBackend.SetReverbRoom(dry.Play(), -10000), eAudioOk);
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(sent.Render(2400), dry.Render(2400)) << "block " << block;
    if (!sent.mBackend.HasReverb())
        GTEST_SKIP() << "this OpenAL Soft offers no EAX reverb";
    // Raised while the channel plays: its send reaches the reverb again.
    hall.mGain = 1.0f;
    ASSERT_EQ(sent.mBackend.SetReverbProperties(hall), eAudioOk);
    sent.Render(kRate / 5);
    dry.Render(kRate / 5);
    ASSERT_EQ(sent.mBackend.Stop(channel), eAudioOk);
    sent.Render(4800);
    EXPECT_GT(sent.Rms(kRate / 10), 0.005) << "the tail rings on";
}

TEST(OpenALBackendTest, EachChangeReachesTheVoiceAndARepeatChangesNothing)
{
    TonePlayer player;
    const AudioChannelHandle channel = player.Play();
    player.Render(2400);
    const double full = player.Rms(4800);
    ASSERT_GT(full, 0.1);
    const struct {
        const char* what;
        float volume;
        bool paused;
        double level;
    } steps[] = {
        {"half volume", 0.5f, false, 0.5},
        {"the same again", 0.5f, false, 0.5},
        {"paused", 0.5f, true, 0.0},
        {"paused again", 0.5f, true, 0.0},
        {"resumed at full volume", 1.0f, false, 1.0},
        {"a group at a quarter", 1.0f, false, 0.25},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.level == 0.25) {
            ASSERT_EQ(player.mBackend.SetGroupVolume(player.mBackend.GetMasterGroup(), 0.25f), eAudioOk);
        }
        ASSERT_EQ(player.mBackend.SetVolume(channel, step.volume), eAudioOk);
        ASSERT_EQ(player.mBackend.SetPaused(channel, step.paused), eAudioOk);
        // Past the change's own short fade.
        player.Render(2400);
        EXPECT_NEAR(player.Rms(4800) / full, step.level, 0.02);
    }
    // A channel started anew on the voice takes its own values, not the
    // voice's last ones.
    ASSERT_EQ(player.mBackend.SetGroupVolume(player.mBackend.GetMasterGroup(), 1.0f), eAudioOk);
    ASSERT_EQ(player.mBackend.Stop(channel), eAudioOk);
    const AudioChannelHandle again = player.Play();
    ASSERT_NE(again, channel);
    player.Render(2400);
    EXPECT_NEAR(player.Rms(4800) / full, 1.0, 0.02);
}

} // namespace
} // namespace openal_backend_test
