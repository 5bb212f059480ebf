// What every backend keeps: the same calls give the same answers and the
// channels are heard alike, on the fake's virtual clock and on OpenAL Soft's
// loopback device rendering into memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/audio/OpenALBackend.h"
#include "Platform/audio/tests/AudioTestSignals.h"

namespace audio_contract_test {
namespace {

// Used for the device and the tones alike, so one millisecond is 48 frames of either.
constexpr int kRate = 48000;

// The fake: time moves by Update's step, what is heard is the voice's state.
struct FakeProbe {
    FakeAudioBackend mBackend;

    // Get, Advance and Heard are what the shared tests ask of a probe; LoopbackProbe answers the
    // same three.
    AudioBackend& Get() { return mBackend; }
    void Advance(uint32_t milliseconds)
    {
        // Set before Update, which moves the clock by this step.
        mBackend.mStepMilliseconds = milliseconds;
        mBackend.Update();
    }
    // The gain the channel plays at, relative to full scale.
    double Heard(AudioChannelHandle channel)
    {
        const FakeAudioBackend::Voice* voice = mBackend.FindVoice(channel);
        // A stale handle and a paused voice both count as silence.
        return !voice || voice->mState.mbPaused ? 0.0 : voice->mState.mGain;
    }
};

// OpenAL Soft's loopback device: time moves as frames are rendered, what is
// heard is measured on the mix, against the same sound at full gain.
struct LoopbackProbe {
    OpenALBackend mBackend{OpenALBackend::Output::eLoopback};
    // 0 means not measured yet; the first Heard fills it in.
    double mFullScale = 0.0;

    AudioBackend& Get() { return mBackend; }
    std::vector<float> Render(int frames)
    {
        std::vector<float> mix(size_t(frames) * 2);
        EXPECT_TRUE(mBackend.Render(mix.data(), frames));
        return mix;
    }
    void Advance(uint32_t milliseconds)
    {
        // 50 ms are 50 * 48000 / 1000 = 2400 frames. They are rendered before Update, so that
        // Update finds the channels that ended in them.
        Render(int(milliseconds) * kRate / 1000);
        mBackend.Update();
    }
    double Measure()
    {
        // Gain changes glide over a few hundred frames: let them settle, then
        // measure a whole number of the test tone's periods.
        Render(4800);
        // 9600 frames are 200 ms, exactly 88 periods of 440 Hz. With the settling before it, one
        // measurement moves the device on by 300 ms without an Update.
        return audio_test::Rms(Render(9600));
    }
    // The whole mix is measured whatever the handle, so the channel in question must be the only
    // one sounding.
    double Heard(AudioChannelHandle)
    {
        if (mFullScale == 0.0)
            mFullScale = Calibrate();
        return Measure() / mFullScale;
    }
    // Defined further down because it needs ToneFile and MakeSound.
    double Calibrate();
};

// The default second holds 440 whole periods, so a looped tone joins up without a click that would
// disturb the measurement.
std::vector<uint8_t> ToneFile(int frames = kRate)
{
    return audio_test::Wave(audio_test::Sine(frames, kRate, 440.0f, 0.5f), kRate);
}

// A failed CreateSound marks the test as failed but does not stop it; the caller still gets the
// handle as the call left it.
AudioSoundHandle MakeSound(AudioBackend& backend, const std::vector<uint8_t>& file, uint32_t mode = 0)
{
    AudioCreateInfo info;
    info.mpData = file.data();
    info.mLength = uint32_t(file.size());
    AudioSoundHandle sound = 0;
    EXPECT_EQ(backend.CreateSound("tone.wav", mode | eAudioModeOpenMemory, &info, &sound), eAudioOk);
    return sound;
}

double LoopbackProbe::Calibrate()
{
    // Every other channel is paused meanwhile, so only this one is heard.
    mBackend.SetAllChannelsPaused(true);
    const std::vector<uint8_t> file = ToneFile();
    const AudioSoundHandle sound = MakeSound(mBackend, file, eAudioModeLoopNormal);
    AudioChannelHandle channel = 0;
    // Played after the others were paused, so this channel alone runs.
    mBackend.PlaySound(sound, false, &channel);
    const double full = Measure();
    // Released before the others resume, so the reference tone does not mix into the measurement
    // that follows.
    mBackend.ReleaseSound(sound);
    // This would also lift a pause that a test set on its own channel, so the first Heard belongs
    // at a point where none is meant to be paused.
    mBackend.SetAllChannelsPaused(false);
    return full;
}

template <class Probe>
class AudioBackendContractTest : public testing::Test {
protected:
    // The device runs at kRate because LoopbackProbe turns milliseconds into frames with it. The
    // other parameters keep their defaults.
    void SetUp() override
    {
        AudioInitParams params;
        params.mSampleRate = kRate;
        ASSERT_EQ(Backend().Init(params), eAudioOk);
    }
    AudioBackend& Backend() { return mProbe.Get(); }
    AudioChannelHandle PlayTone(bool loop = true, bool paused = false)
    {
        // When mFiles grows, the inner vectors move but their bytes stay in place, so pointers
        // given out for earlier sounds remain valid.
        mFiles.push_back(ToneFile());
        const AudioSoundHandle sound = MakeSound(Backend(), mFiles.back(), loop ? uint32_t(eAudioModeLoopNormal) : 0u);
        AudioChannelHandle channel = 0;
        EXPECT_EQ(Backend().PlaySound(sound, paused, &channel), eAudioOk);
        return channel;
    }

    Probe mProbe;
    std::vector<std::vector<uint8_t>> mFiles;
};

using Probes = testing::Types<FakeProbe, LoopbackProbe>;
// Each test below runs once per probe. Fixture members need this-> in them, because the base class
// depends on the probe type.
TYPED_TEST_SUITE(AudioBackendContractTest, Probes);

TYPED_TEST(AudioBackendContractTest, InitOnceUntilClosedAndTheMasterGroupIsFresh)
{
    AudioBackend& backend = this->Backend();
    AudioGroupHandle group = 0;
    ASSERT_EQ(backend.CreateGroup("voice", &group), eAudioOk);
    // A second Init is refused while the backend is open, even with default parameters.
    EXPECT_EQ(backend.Init(AudioInitParams()), eAudioErrInitialized);
    backend.Close();
    EXPECT_EQ(backend.GetMasterGroup(), 0u);
    float volume = 0.0f;
    EXPECT_EQ(backend.GetGroupVolume(group, &volume), eAudioErrInvalidHandle);
    AudioInitParams params;
    params.mSampleRate = kRate;
    ASSERT_EQ(backend.Init(params), eAudioOk);
    // Asked again after reopening, because the old handle must not come to name a group of the new
    // session.
    EXPECT_EQ(backend.GetGroupVolume(group, &volume), eAudioErrInvalidHandle) << "groups do not outlive Close";
    ASSERT_EQ(backend.GetGroupVolume(backend.GetMasterGroup(), &volume), eAudioOk);
    EXPECT_EQ(volume, 1.0f);
}

TYPED_TEST(AudioBackendContractTest, AChannelIsHeardAtItsVolumeTimesEveryGroupAboveIt)
{
    AudioBackend& backend = this->Backend();
    AudioGroupHandle music = 0;
    ASSERT_EQ(backend.CreateGroup("music", &music), eAudioOk);
    // Puts music under the master group, so the channel's gain has three factors.
    ASSERT_EQ(backend.AddGroup(backend.GetMasterGroup(), music), eAudioOk);
    const AudioChannelHandle channel = this->PlayTone();
    ASSERT_EQ(backend.SetChannelGroup(channel, music), eAudioOk);

    struct Case {
        float master, group, channel;
        bool muteGroup, pauseMaster;
        double heard;
    };
    // The third row is 0.5 * 0.5 * 0.8 = 0.2. The last repeats the muted and paused volumes with
    // both switches off, so it shows that 0.25 comes back.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, false, false, 1.0}, {0.5f, 1.0f, 1.0f, false, false, 0.5},
        {0.5f, 0.5f, 0.8f, false, false, 0.2}, {1.0f, 0.25f, 1.0f, true, false, 0.0},
        {1.0f, 0.25f, 1.0f, false, true, 0.0}, {1.0f, 0.25f, 1.0f, false, false, 0.25},
    };
    // The first row has every volume at 1 and nothing muted or paused, and that is when
    // LoopbackProbe takes its full-scale reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << " " << c.group << " " << c.channel << " mute " << c.muteGroup
                                        << " pause " << c.pauseMaster);
        backend.SetGroupVolume(backend.GetMasterGroup(), c.master);
        backend.SetGroupVolume(music, c.group);
        backend.SetVolume(channel, c.channel);
        backend.SetGroupMute(music, c.muteGroup);
        backend.SetGroupPaused(backend.GetMasterGroup(), c.pauseMaster);
        // One percent plus a small constant: 0.2 may be off by 0.0021, and a silent row by 0.0001.
        EXPECT_NEAR(this->mProbe.Heard(channel), c.heard, 0.01 * c.heard + 1e-4);
    }
}

TYPED_TEST(AudioBackendContractTest, AChannelThatEndsIsReportedInsideUpdateAndItsHandleGoesStale)
{
    AudioBackend& backend = this->Backend();
    // 4800 frames, so the tone lasts 100 ms.
    this->mFiles.push_back(ToneFile(kRate / 10));
    const AudioSoundHandle sound = MakeSound(backend, this->mFiles.back());
    AudioChannelHandle channel = 0;
    ASSERT_EQ(backend.PlaySound(sound, false, &channel), eAudioOk);
    // Static because a lambda without captures can still reach it, and cleared because it outlives
    // one run of the test.
    static std::vector<std::pair<AudioChannelHandle, int>> sEvents;
    sEvents.clear();
    int tag = 7;
    backend.SetUserData(channel, &tag);
    backend.SetCallback(channel, [](AudioChannelHandle c, void* userData, AudioChannelEvent event, int) {
        // Packs the tag and the event into one number: tag 7 with event 0 gives the 70 expected
        // below, which also proves that the user data arrived.
        sEvents.emplace_back(c, *static_cast<int*>(userData) * 10 + int(event));
        return eAudioOk;
    });
    bool playing = false;
    // Half of the tone, so nothing may be reported yet.
    this->mProbe.Advance(50);
    EXPECT_EQ(backend.IsPlaying(channel, &playing), eAudioOk);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(sEvents.empty());
    // Up to 500 ms more and no further than the first event, since a device may report the end
    // somewhat late.
    for (int i = 0; i < 10 && sEvents.empty(); ++i)
        this->mProbe.Advance(50);
    ASSERT_EQ(sEvents.size(), 1u);
    EXPECT_EQ(sEvents[0], std::make_pair(channel, 70));
    EXPECT_EQ(backend.IsPlaying(channel, &playing), eAudioErrInvalidHandle);
    // The out value is written even though the call answers with an error.
    EXPECT_FALSE(playing);
    EXPECT_EQ(backend.SetVolume(channel, 1.0f), eAudioErrInvalidHandle);
}

TYPED_TEST(AudioBackendContractTest, LoopingChannelsPlayOnAndStopEndsWithoutTheCallback)
{
    AudioBackend& backend = this->Backend();
    // 2400 frames are 50 ms, so the six steps of 40 ms below pass the end of the tone four times.
    this->mFiles.push_back(ToneFile(kRate / 20));
    const AudioSoundHandle sound = MakeSound(backend, this->mFiles.back(), eAudioModeLoopNormal);
    AudioChannelHandle channel = 0;
    ASSERT_EQ(backend.PlaySound(sound, false, &channel), eAudioOk);
    static int sCalls;
    sCalls = 0;
    backend.SetCallback(channel, [](AudioChannelHandle, void*, AudioChannelEvent, int) {
        ++sCalls;
        return eAudioOk;
    });
    for (int i = 0; i < 6; ++i)
        this->mProbe.Advance(40);
    bool playing = false;
    EXPECT_EQ(backend.IsPlaying(channel, &playing), eAudioOk);
    EXPECT_TRUE(playing);
    EXPECT_EQ(backend.Stop(channel), eAudioOk);
    // Gives a callback that was wrongly left pending by Stop the chance to show itself.
    this->mProbe.Advance(40);
    EXPECT_EQ(sCalls, 0);
    EXPECT_EQ(backend.Stop(channel), eAudioErrInvalidHandle);
}

TYPED_TEST(AudioBackendContractTest, WithEveryChannelBusyTheOldestIsTaken)
{
    AudioBackend& backend = this->Backend();
    std::vector<AudioChannelHandle> channels;
    // Counts on 24 being the default number of channels, which SetUp leaves alone. The tones loop,
    // so none frees its channel by ending.
    for (int i = 0; i < 24; ++i)
        channels.push_back(this->PlayTone());
    static std::vector<int> sEvents;
    sEvents.clear();
    backend.SetCallback(channels[0], [](AudioChannelHandle, void*, AudioChannelEvent event, int argument) {
        // Event and argument in one number: the 11 expected below is event 1 with argument 1.
        sEvents.push_back(int(event) * 10 + argument);
        return eAudioOk;
    });
    const AudioChannelHandle extra = this->PlayTone();
    EXPECT_NE(extra, 0u);
    EXPECT_EQ(sEvents, std::vector<int>{11}) << "the taken channel hears it went virtual";
    bool playing = true;
    // A taken channel answers differently from one that ended or was stopped, whose handle is
    // simply invalid.
    EXPECT_EQ(backend.IsPlaying(channels[0], &playing), eAudioErrChannelStolen);
    EXPECT_FALSE(playing);
    // The second oldest is untouched, so exactly one channel paid for the new one.
    EXPECT_EQ(backend.IsPlaying(channels[1], &playing), eAudioOk);
    EXPECT_EQ(backend.IsPlaying(extra, &playing), eAudioOk);
}

TYPED_TEST(AudioBackendContractTest, PositionFrequencyAndPauseOfAChannel)
{
    AudioBackend& backend = this->Backend();
    const AudioChannelHandle channel = this->PlayTone(true, true);
    bool paused = false;
    EXPECT_EQ(backend.GetPaused(channel, &paused), eAudioOk);
    EXPECT_TRUE(paused);
    this->mProbe.Advance(100);
    // Starts at 99 so that the 0 checked below must have been written by the call.
    uint32_t position = 99;
    EXPECT_EQ(backend.GetPosition(channel, &position), eAudioOk);
    EXPECT_EQ(position, 0u) << "a paused channel stands still";
    EXPECT_EQ(backend.SetPosition(channel, 500), eAudioOk);
    EXPECT_EQ(backend.GetPosition(channel, &position), eAudioOk);
    EXPECT_EQ(position, 500u);
    // The tone is 1000 ms long, so 999 would be the last whole millisecond inside it.
    EXPECT_EQ(backend.SetPosition(channel, 1000), eAudioErrInvalidParam) << "past the end";
    float frequency = 0.0f;
    EXPECT_EQ(backend.GetFrequency(channel, &frequency), eAudioOk);
    EXPECT_EQ(frequency, float(kRate));
    EXPECT_EQ(backend.SetFrequency(channel, 0.0f), eAudioErrInvalidParam);
    // Lifts the pause that the channel itself was started with.
    backend.SetAllChannelsPaused(false);
    EXPECT_EQ(backend.GetPaused(channel, &paused), eAudioOk);
    EXPECT_FALSE(paused);
    // Takes the position to about 600 ms, short of the end, so the loop does not wrap and the
    // comparison below holds.
    this->mProbe.Advance(100);
    EXPECT_EQ(backend.GetPosition(channel, &position), eAudioOk);
    EXPECT_GT(position, 500u);
}

TYPED_TEST(AudioBackendContractTest, SoundsComeThroughTheHostsFilesAndBadFilesAreRefused)
{
    AudioBackend& backend = this->Backend();
    // One file, which may say it is longer than it is.
    class OneFile : public AudioHost {
    public:
        AudioResult FileOpen(const char* name, uint32_t* size, void** handle) override
        {
            if (std::string(name) != "tone.wav")
                return eAudioErrFileNotFound;
            *size = mClaimedSize;
            *handle = this;
            return eAudioOk;
        }
        AudioResult FileClose(void*) override
        {
            ++mCloses;
            return eAudioOk;
        }
        // Reads from the first byte each time, so it serves a backend that takes the file in one
        // read. A read past the end delivers what there is together with eAudioErrFileEof.
        AudioResult FileRead(void*, void* buffer, uint32_t size, uint32_t* read) override
        {
            const uint32_t n = std::min<uint32_t>(size, uint32_t(mBytes.size()));
            std::memcpy(buffer, mBytes.data(), n);
            *read = n;
            return n < size ? eAudioErrFileEof : eAudioOk;
        }

        std::vector<uint8_t> mBytes;
        uint32_t mClaimedSize = 0;
        int mCloses = 0;
    };
    OneFile file;
    file.mBytes = ToneFile(kRate / 2);
    file.mClaimedSize = uint32_t(file.mBytes.size());
    backend.SetHost(&file);
    AudioSoundHandle sound = 0;
    ASSERT_EQ(backend.CreateSound("tone.wav", 0, nullptr, &sound), eAudioOk);
    uint32_t length = 0;
    EXPECT_EQ(backend.GetLength(sound, &length), eAudioOk);
    // 24000 frames at 48000 Hz.
    EXPECT_EQ(length, 500u);
    EXPECT_EQ(file.mCloses, 1);

    EXPECT_EQ(backend.CreateSound("missing.wav", 0, nullptr, &sound), eAudioErrFileNotFound);
    // The variable still held the first sound's handle, so a failed call must have cleared it.
    EXPECT_EQ(sound, 0u);

    // A file that says it is longer than it is keeps the frames it holds.
    file.mBytes.resize(file.mBytes.size() - 1000);
    // The claim is the old size while 1000 bytes are gone, which is 500 frames of 16-bit mono.
    file.mClaimedSize = uint32_t(file.mBytes.size() + 1000);
    ASSERT_EQ(backend.CreateSound("tone.wav", 0, nullptr, &sound), eAudioOk);
    EXPECT_EQ(backend.GetLength(sound, &length), eAudioOk);
    // 23500 * 1000 / 48000 is 489.58, cut to 489 ms.
    EXPECT_EQ(length, (kRate / 2 - 500) * 1000u / kRate);

    // Not a wave file: refused, or failed later when opened in the background.
    std::memcpy(file.mBytes.data(), "RIFX", 4);
    // The claimed size is true again, so the changed tag alone makes the file bad.
    file.mClaimedSize = uint32_t(file.mBytes.size());
    EXPECT_EQ(backend.CreateSound("tone.wav", 0, nullptr, &sound), eAudioErrFormat);
    // A background open succeeds as a call; its failure shows in the open state and again in
    // PlaySound.
    ASSERT_EQ(backend.CreateSound("tone.wav", eAudioModeNonBlocking, nullptr, &sound), eAudioOk);
    AudioOpenState state = eAudioOpenReady;
    EXPECT_EQ(backend.GetOpenState(sound, &state), eAudioOk);
    EXPECT_EQ(state, eAudioOpenError);
    AudioChannelHandle channel = 0;
    EXPECT_EQ(backend.PlaySound(sound, false, &channel), eAudioErrFormat);
    // Closed while the host still exists: file is a local of this test, and the backend must not
    // keep pointing to it afterwards.
    backend.Close();
    backend.SetHost(nullptr);
}

TYPED_TEST(AudioBackendContractTest, RawPcmAndTheSamplesLiveInTheHostsMemory)
{
    AudioBackend& backend = this->Backend();
    // Starts at -1 so that the 0 below must have been written; the maximum may be passed as null.
    int current = -1;
    backend.GetMemoryStats(&current, nullptr);
    EXPECT_EQ(current, 0);
    const std::vector<int16_t> pcm = audio_test::Sine(kRate / 4, 22050, 300.0f, 0.5f);
    const AudioCreateInfo info = audio_test::RawPcm(pcm, 22050);
    AudioSoundHandle sound = 0;
    // Raw data has no header, so rate and format come from info.
    ASSERT_EQ(backend.CreateSound("speech", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound), eAudioOk);
    float frequency = 0.0f;
    EXPECT_EQ(backend.GetDefaultFrequency(sound, &frequency), eAudioOk);
    EXPECT_EQ(frequency, 22050.0f);
    int maximum = 0;
    backend.GetMemoryStats(&current, &maximum);
    // At least the samples; a backend may take more for its own bookkeeping.
    EXPECT_GE(current, int(info.mLength));
    EXPECT_EQ(maximum, current);
    EXPECT_EQ(backend.ReleaseSound(sound), eAudioOk);
    backend.GetMemoryStats(&current, &maximum);
    EXPECT_EQ(current, 0);
    // Releasing the sound brings the current count back to 0 but leaves the peak.
    EXPECT_GE(maximum, int(info.mLength));
    EXPECT_EQ(backend.ReleaseSound(sound), eAudioErrInvalidHandle);
}

TYPED_TEST(AudioBackendContractTest, NothingWorksBeforeInitAndGroupsRefuseACycle)
{
    AudioBackend& backend = this->Backend();
    AudioGroupHandle a = 0;
    AudioGroupHandle b = 0;
    backend.CreateGroup("a", &a);
    backend.CreateGroup("b", &b);
    EXPECT_EQ(backend.AddGroup(a, b), eAudioOk);
    // b already sits under a, so the reverse would close a ring.
    EXPECT_EQ(backend.AddGroup(b, a), eAudioErrInvalidParam);
    // The master group cannot be put under another one.
    EXPECT_EQ(backend.AddGroup(a, backend.GetMasterGroup()), eAudioErrInvalidHandle);
    const char* name = nullptr;
    EXPECT_EQ(backend.GetGroupName(b, &name), eAudioOk);
    EXPECT_STREQ(name, "b");
    backend.Close();
    // Starts at 5 so that the 0 below shows the failed call cleared it.
    AudioGroupHandle group = 5;
    EXPECT_EQ(backend.CreateGroup("late", &group), eAudioErrUninitialized);
    EXPECT_EQ(group, 0u);
    // After Close the backend must answer as it did before Init, and not act on what the earlier
    // session left.
    EXPECT_EQ(backend.Update(), eAudioErrUninitialized);
    EXPECT_EQ(backend.SetReverbProperties(AudioReverbEfx()), eAudioErrUninitialized);
}

} // namespace
} // namespace audio_contract_test
