// Sound files streamed through the loopback device: a ten-minute stereo tone
// made by velmora-audio at test time, and files of 1, 2 and 6 channels
// down-mixed to the stereo mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/sound/SoundStreamReader.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "Platform/audio/AudioDownmix.h"

namespace sound_test {
namespace {

// Frames per second of the rendered mix. Pitch and Amplitude turn frame counts into hertz with it,
// so it must match the rate at which the loopback device renders.
constexpr int kMixRate = 48000;

// Streams generated tones through the loopback device and measures the rendered samples. A test
// makes a file with MakeTone, opens it through Data, starts it with PlayData and pulls the mix
// with Frame; Pitch and Amplitude then say which tone is heard and how loud it is. Time passes for
// the device as Frame renders, so a test decides exactly how far a stream has played.
class SoundStreamTest : public SoundDataTest {
protected:
    void SetUp() override
    {
        SoundDataTest::SetUp();
        StartSystem(TestBackendSource::Kind::eLoopback);
    }

    // velmora-audio's tone with these arguments, into the mounted folder.
    void MakeTone(const std::string& arguments, const std::string& name)
    {
        // The quotes keep paths with spaces whole in the shell. A failed ASSERT leaves this method
        // but not the calling test, which then fails at the missing file.
        const std::string command =
            std::string("'") + VELMORA_AUDIO_TOOL + "' tone " + arguments + " '" + (mDir / name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Renders one step of stereo samples, left and right in turn; the default 960 frames are 20
    // ms.
    std::vector<float> Frame(int frames = 960)
    {
        AudioBackend& system = *FmodAudio::GetSystem();
        // The order matters: the streams finish reading first, then the update sees what they
        // read, then the mix is taken. Without the wait the samples would depend on how fast the
        // reading happened to go.
        system.WaitForStreams();
        EXPECT_EQ(system.Update(), eAudioOk);
        std::vector<float> mix(size_t(frames) * 2);
        mSource.mpLoopback->Render(mix.data(), frames);
        return mix;
    }

    AudioChannelHandle PlayData(SoundData* data, int loops)
    {
        EXPECT_GT(data->GetLength(), 0.0f);
        const AudioSoundHandle sound = data->GetSound();
        EXPECT_NE(sound, 0u);
        // A file loaded whole would sound the same, so this makes sure that streaming is what gets
        // tested.
        EXPECT_TRUE(FmodAudio::GetSystem()->IsStream(sound));
        // Set on the sound before it is played, so the new channel starts with it. The number
        // counts the repeats after the first pass: 0 plays once, 2 plays three times.
        FmodAudio::GetSystem()->SetSoundLoopCount(sound, loops);
        AudioChannelHandle channel = 0;
        EXPECT_EQ(FmodAudio::GetSystem()->PlaySound(sound, false, &channel), eAudioOk);
        return channel;
    }

    bool Playing(AudioChannelHandle channel)
    {
        bool playing = false;
        FmodAudio::GetSystem()->IsPlaying(channel, &playing);
        return playing;
    }
};

// The amplitude of one frequency on one side of a stereo mix (Goertzel).
double Amplitude(const std::vector<float>& mix, int side, double hertz)
{
    const size_t frames = mix.size() / 2;
    // The angle the tone moves in one frame. The windows used here, 4800 and 9600 frames, hold a
    // whole number of periods of every tone in these tests, so one tone does not leak into the
    // measure of another.
    const double w = 2.0 * M_PI * hertz / kMixRate;
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double s = double(mix[2 * i + size_t(side)]) + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // A sine of amplitude A over N frames gives a magnitude of A * N / 2, which the last line
    // undoes: 0.1 over 4800 frames gives 240, and 2 * 240 / 4800 is 0.1 again. Rounding can push
    // the power of a missing tone just below zero, so it is clamped before the root.
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(frames);
}

double Pitch(const std::vector<float>& mix)
{
    // Counts sign changes on the left side, two for each period. 300 Hz in 4800 frames gives 60
    // changes, so 30 * 48000 / 4800 = 300. One change more or less is 5 Hz, within the 3% the
    // callers allow.
    int crossings = 0;
    for (size_t i = 2; i < mix.size(); i += 2)
        crossings += (mix[i - 2] < 0.0f) != (mix[i] < 0.0f);
    return crossings / 2.0 * kMixRate / double(mix.size() / 2);
}

TEST_F(SoundStreamTest, ATenMinuteStereoToneStreamsInABoundedPoolLoopsTwiceAndStops)
{
    // Ten notes in turn, a minute each: each place has its own pitch.
    const double notes[10] = {300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
    std::string arguments;
    for (double note : notes)
        arguments += "--freq " + std::to_string(int(note)) + " ";
    MakeTone(arguments + "--sequence --seconds 600 --rate 22050 --channels 2", "long.ogg");
    SoundData* data = Data("long.ogg");
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->GetLength(), 600.0f, 0.01f);
    const AudioChannelHandle channel = PlayData(data, 2);
    int current = 0, most = 0;
    FmodAudio::GetSystem()->GetMemoryStats(&current, &most);
    // The chunks of one stream; the file decoded whole would be 53 MB.
    const int bound = int(AudioBackend::kStreamPoolBytes + 64);
    std::printf("sound pool in use while a 10-minute stereo stream plays: %d bytes (bound %d)\n", current, bound);
    EXPECT_LE(current, bound);

    // These places lie in the first, fifth and last minute, so the notes are 300, 700 and 1200 Hz.
    // A seek that landed in another minute would give another pitch.
    for (const double at : {30.0, 290.0, 570.0}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(FmodAudio::GetSystem()->SetPosition(channel, uint32_t(at * 1000.0)), eAudioOk);
        // This step is thrown away, so what was mixed around the seek is not measured.
        Frame();
        const std::vector<float> mix = Frame(kMixRate / 10);
        const double note = notes[int(at / 60.0)];
        EXPECT_NEAR(Pitch(mix), note, note * 0.03);
        EXPECT_GT(Amplitude(mix, 0, note), 0.05);
        EXPECT_NEAR(Amplitude(mix, 0, note), Amplitude(mix, 1, note), 0.01) << "both sides of the stereo tone";
    }
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // 0.3 s before the end. The 30 steps below play 0.6 s, so a pass with a loop left ends up
        // 0.3 s into the first note.
        ASSERT_EQ(FmodAudio::GetSystem()->SetPosition(channel, 599700), eAudioOk);
        for (int i = 0; i < 30; ++i)
            Frame();
        // The peak is checked this time, since a seek or a wrap could hold more chunks for a
        // moment than steady playing does.
        FmodAudio::GetSystem()->GetMemoryStats(&current, &most);
        EXPECT_LE(most, bound);
        if (pass < 2) {
            ASSERT_TRUE(Playing(channel)) << "a loop is left";
            EXPECT_NEAR(Pitch(Frame(kMixRate / 10)), notes[0], notes[0] * 0.03) << "round to the start";
        } else {
            EXPECT_FALSE(Playing(channel)) << "two loops played: it ends";
        }
    }
}

TEST_F(SoundStreamTest, EveryChannelOfAFileIsHeardInTheDownMix)
{
    const double tones[6] = {300, 500, 700, 900, 1100, 1300};
    for (const int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        const std::string name = "c" + std::to_string(channels) + ".wav";
        // With --split each channel carries a tone of its own, so a channel lost in the down-mix
        // is a missing frequency. Twelve seconds make even the mono file large enough to stream,
        // which PlayData insists on.
        MakeTone("--freq 300 --freq 500 --freq 700 --freq 900 --freq 1100 --freq 1300 --split --seconds 12 "
                 "--rate 48000 --channels " +
                     std::to_string(channels),
                 name);
        SoundData* data = Data(name.c_str());
        ASSERT_NE(data, nullptr);
        const AudioChannelHandle channel = PlayData(data, 0);
        Frame();
        const std::vector<float> mix = Frame(kMixRate / 5);
        // The strongest tone on either side is the yardstick, so the check does not depend on the
        // overall level of the mix. The lower bound after the loop keeps silence from passing.
        double loudest = 0.0;
        for (int c = 0; c < channels; ++c)
            for (int side = 0; side < 2; ++side)
                loudest = std::max(loudest, Amplitude(mix, side, tones[c]));
        ASSERT_GT(loudest, 0.02);
        for (int c = 0; c < channels; ++c) {
            // Mono goes to both sides in full and stereo goes straight across; with more channels
            // the expected weights come from the down-mix table itself.
            float left = 1.0f, right = 1.0f;
            if (channels == 2) {
                left = c == 0 ? 1.0f : 0.0f;
                right = c == 1 ? 1.0f : 0.0f;
            } else if (channels > 2) {
                audio_downmix::Weights(c, channels, &left, &right);
            }
            SCOPED_TRACE(tones[c]);
            // Present where the matrix sends it, at its weight against the loudest.
            for (int side = 0; side < 2; ++side) {
                const float weight = side == 0 ? left : right;
                const double heard = Amplitude(mix, side, tones[c]);
                // With a loudest tone of 0.2 and a weight of 0.7, the tone must exceed 0.084; at
                // weight 0 it must stay under 0.02.
                if (weight > 0.0f)
                    EXPECT_GT(heard, loudest * weight * 0.6) << "side " << side;
                else
                    EXPECT_LT(heard, loudest * 0.1) << "side " << side;
            }
        }
        // Otherwise this file would still be heard in the mix of the next one, at the same
        // frequencies.
        FmodAudio::GetSystem()->Stop(channel);
    }
}

TEST(SoundStreamReaderTest, OnlyWaveOggAndAudFilesStream)
{
    struct Case {
        const char* name;
        bool streams;
    };
    // The capital OGG shows that case does not matter, and the bare name "wav" that an extension
    // is needed, not just those letters.
    const Case cases[] = {{"a.wav", true},  {"b.OGG", true},  {"c.aud", true},
                          {"d.mp3", false}, {"e.wma", false}, {"wav", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsStreamableSoundName(String(c.name)), c.streams) << c.name;
}

TEST_F(SoundStreamTest, AWaveStreamsOnlyWhenLargerThanTheLimit)
{
    // 16-bit mono at 48 kHz: 10.9 s is the limit.
    MakeTone("--seconds 10 --rate 48000", "short.wav");
    // At two bytes a sample, 10 s are 960,000 bytes and 12 s are 1,152,000, one on either side of
    // the limit. The one-second Ogg file shows that the limit is not applied to that format.
    MakeTone("--seconds 12 --rate 48000", "long.wav");
    MakeTone("--seconds 1 --rate 22050", "short.ogg");
    EXPECT_FALSE(ShouldStreamSoundFile(String("short.wav")));
    EXPECT_TRUE(ShouldStreamSoundFile(String("long.wav")));
    EXPECT_TRUE(ShouldStreamSoundFile(String("short.ogg")));
    EXPECT_FALSE(ShouldStreamSoundFile(String("missing.wav")));
    SoundData* data = Data("short.wav");
    ASSERT_NE(data, nullptr);
    // The opened sound must agree with the decision above, not just the function that makes it.
    EXPECT_FALSE(FmodAudio::GetSystem()->IsStream(data->GetSound()));
}

} // namespace
} // namespace sound_test
