// Streamed sounds through OpenAL Soft's loopback device: what the mix holds
// at a time, the loop counts, the pool's bound, pan, and what a release or a
// stop does to a stream that its loader still reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/audio/OpenALBackend.h"
#include "Platform/audio/tests/AudioTestSignals.h"

namespace audio_stream_test {
namespace {

constexpr int kRate = 48000;
// A quarter-second sound is 12.5 of these blocks and kRate / 10 is 5, which is where the block
// counts in the tests below come from.
constexpr int kBlock = 960; // 20 ms

// A tone made as it is read: stepping up by `mStep` Hz every `mSegment`
// seconds, so that each place in it has a pitch of its own.
class ToneReader : public AudioStreamReader {
public:
    bool Open(AudioStreamFormat* format) override
    {
        format->mChannels = mChannels;
        format->mFrequency = kRate;
        format->mFrames = mFrames;
        return mbOpens;
    }
    int Read(int16_t* out, int frames) override
    {
        // Each read stops here first, before it touches `out`, so a closed gate holds the loader
        // with the destination buffer in its hands.
        WaitAtGate();
        // Seek never lets mAt pass mFrames, so the unsigned difference cannot wrap. A read near
        // the end comes back short, and one at the end returns 0 until a Seek moves back.
        const uint64_t count = std::min<uint64_t>(uint64_t(frames), mFrames - mAt);
        for (uint64_t i = 0; i < count; ++i, ++mAt)
            for (int c = 0; c < mChannels; ++c)
                out[i * uint64_t(mChannels) + uint64_t(c)] = Sample(mAt);
        return int(count);
    }
    bool Seek(uint64_t frame) override
    {
        // The end itself is a valid place: the next Read from there returns 0.
        if (frame > mFrames)
            return false;
        mAt = frame;
        return true;
    }
    // The tests create readers with new and never delete them, so this flag is how one of them
    // learns that the backend has let go of its reader.
    ~ToneReader() override
    {
        if (mpDestroyed)
            mpDestroyed->store(true);
    }

    // With a base of 300, a step of 100 and segments of 60 s, 290 s falls in segment floor(4.83) =
    // 4 and gives 700 Hz.
    double PitchAt(double seconds) const { return mBase + mStep * std::floor(seconds / mSegment); }

    // A reader whose reads wait until the test opens the gate.
    void CloseGate() { mbGateClosed = true; }
    void OpenGate()
    {
        // The flag changes under the lock, so a read that is just about to wait cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(mGateLock);
        mbGateClosed = false;
        mGate.notify_all();
    }
    // Polled from the test's thread while the loader's thread writes the flag, hence the lock.
    bool IsAtGate()
    {
        std::lock_guard<std::mutex> lock(mGateLock);
        return mbAtGate;
    }

    uint64_t mFrames = kRate;
    int mChannels = 2;
    double mBase = 600.0;
    double mStep = 0.0;
    double mSegment = 60.0;
    bool mbOpens = true;
    // Optional. The flag it points to must outlive the reader, because the destructor writes to
    // it.
    std::atomic<bool>* mpDestroyed = nullptr;

private:
    int16_t Sample(uint64_t frame) const
    {
        const double seconds = double(frame) / kRate;
        // The phase counts from the start of the segment, so a sample depends on its frame number
        // alone and is the same after a seek as when read straight through. The whole-number
        // pitches used here complete whole cycles in 60 s, so the tone has no jump where it steps.
        const double into = seconds - mSegment * std::floor(seconds / mSegment);
        return int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * PitchAt(seconds) * into)));
    }
    void WaitAtGate()
    {
        // The lock is held from raising mbAtGate until the wait. With the gate open the wait
        // returns without letting go of it, so IsAtGate sees true only for a read that was really
        // held up.
        std::unique_lock<std::mutex> lock(mGateLock);
        mbAtGate = true;
        mGate.notify_all();
        mGate.wait(lock, [this] { return !mbGateClosed; });
        mbAtGate = false;
    }

    // The next frame to read, never above mFrames.
    uint64_t mAt = 0;
    std::mutex mGateLock;
    std::condition_variable mGate;
    bool mbGateClosed = false;
    bool mbAtGate = false;
};

class AudioStreamTest : public testing::Test {
protected:
    AudioStreamTest()
    {
        // Rendering at the readers' own rate keeps the frame counts and pitches of the mix equal
        // to those of the source.
        AudioInitParams params;
        params.mSampleRate = kRate;
        EXPECT_EQ(mBackend.Init(params), eAudioOk);
    }

    // Hands the reader over to the backend. The loop count is set before any channel plays the
    // sound, and the wait lets the loader finish opening, so callers see a settled state, failed
    // or ready.
    AudioSoundHandle Open(ToneReader* reader, int loops = 0)
    {
        AudioCreateInfo info;
        info.mpStream = reader;
        AudioSoundHandle sound = 0;
        EXPECT_EQ(mBackend.CreateSound("tone", eAudioModeCreateStream | eAudioModeNonBlocking, &info, &sound),
                  eAudioOk);
        EXPECT_EQ(mBackend.SetSoundLoopCount(sound, loops), eAudioOk);
        mBackend.WaitForStreams();
        return sound;
    }

    // One frame: the loader catches up (a test never races it), the backend
    // updates, the mix moves on by `frames`.
    std::vector<float> Frame(int frames = kBlock)
    {
        mBackend.WaitForStreams();
        EXPECT_EQ(mBackend.Update(), eAudioOk);
        std::vector<float> mix(size_t(frames) * 2);
        mBackend.Render(mix.data(), frames);
        return mix;
    }

    bool Playing(AudioChannelHandle channel)
    {
        // Starts as false and the call's result is dropped, so a handle for which the backend
        // writes nothing counts as not playing.
        bool playing = false;
        mBackend.IsPlaying(channel, &playing);
        return playing;
    }

    // The loopback device mixes only when Render asks for frames, so the tests advance audio time
    // themselves and never depend on the clock.
    OpenALBackend mBackend{OpenALBackend::Output::eLoopback};
};

// The pitch of one side of a stereo mix, from its zero crossings.
double Pitch(const std::vector<float>& mix, int side = 0)
{
    int crossings = 0;
    // Each sample is compared with the one before it on the same side, two floats back in the
    // interleaved mix.
    for (size_t i = 2 + size_t(side); i < mix.size(); i += 2)
        crossings += (mix[i - 2] < 0.0f) != (mix[i] < 0.0f);
    // Two crossings make a cycle: 60 crossings in 4800 frames give 30 * 48000 / 4800 = 300 Hz. One
    // crossing more or less shifts that by 5 Hz, inside the 3% the tests allow.
    return crossings / 2.0 * kRate / double(mix.size() / 2);
}

double SideRms(const std::vector<float>& mix, int side)
{
    double sum = 0.0;
    for (size_t i = size_t(side); i < mix.size(); i += 2)
        sum += double(mix[i]) * double(mix[i]);
    return std::sqrt(sum / double(mix.size() / 2));
}

TEST_F(AudioStreamTest, ALoopCountPlaysThePassThatManyMoreTimesThenStops)
{
    struct Case {
        int loops;
        int passes; // 0: still playing after six
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 0}};
    // The same rule for a sound decoded whole (it loops in its voice).
    const std::vector<int16_t> whole = audio_test::Sine(kRate / 4, kRate, 600.0f, 0.5f);
    for (const bool streamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (streamed ? "streamed, " : "whole, ") << c.loops);
            AudioSoundHandle sound = 0;
            if (streamed) {
                auto* reader = new ToneReader;
                reader->mFrames = kRate / 4; // shorter than the chunks a loader holds ahead
                sound = Open(reader, c.loops);
            } else {
                const AudioCreateInfo info = audio_test::RawPcm(whole, kRate);
                ASSERT_EQ(mBackend.CreateSound("whole", eAudioModeOpenMemory | eAudioModeOpenRaw, &info, &sound),
                          eAudioOk);
                mBackend.SetSoundLoopCount(sound, c.loops);
            }
            AudioChannelHandle channel = 0;
            ASSERT_EQ(mBackend.PlaySound(sound, false, &channel), eAudioOk);
            int heard = 0;
            int blocks = 0;
            // The cap of 78 blocks is a little over six passes of 12.5, so the endless case leaves
            // the loop still playing.
            while (Playing(channel) && blocks < 6 * 13) {
                // Counting only blocks with sound in them measures how long the tone was heard,
                // not how long the channel claimed to play.
                heard += audio_test::Rms(Frame()) > 0.05;
                ++blocks;
            }
            if (c.passes == 0) {
                EXPECT_TRUE(Playing(channel)) << "-1 loops for ever";
                EXPECT_GE(heard, 6 * 12 - 1);
            } else {
                EXPECT_FALSE(Playing(channel));
                // Each pass is 12.5 blocks; the mix is a block behind the update.
                EXPECT_NEAR(heard, c.passes * 12.5, 1.5);
            }
            mBackend.ReleaseSound(sound);
        }
}

TEST_F(AudioStreamTest, ATenMinuteStreamHoldsABoundedPoolAndPlaysWhereItIsSent)
{
    auto* reader = new ToneReader;
    reader->mFrames = uint64_t(kRate) * 600;
    reader->mBase = 300.0;
    reader->mStep = 100.0;
    const AudioSoundHandle sound = Open(reader, 2);
    int current = 0, most = 0;
    mBackend.GetMemoryStats(&current, &most);
    // The bound is the stream's chunks, whatever the length (10 minutes of
    // stereo would be 115 MB decoded).
    std::printf("pool in use with a 10-minute stream open: %d bytes (bound %u)\n", current,
                unsigned(AudioBackend::kStreamPoolBytes + 64));
    EXPECT_LE(current, int(AudioBackend::kStreamPoolBytes + 64));
    uint32_t length = 0;
    EXPECT_EQ(mBackend.GetLength(sound, &length), eAudioOk);
    EXPECT_EQ(length, 600000u);

    AudioChannelHandle channel = 0;
    ASSERT_EQ(mBackend.PlaySound(sound, false, &channel), eAudioOk);
    // Each place lies inside a segment: 300, 700 and 1200 Hz are expected. Neighbouring segments
    // differ by 100 Hz and the widest tolerance is 36, so landing in the wrong one fails.
    for (const double at : {30.0, 290.0, 570.0}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(mBackend.SetPosition(channel, uint32_t(at * 1000.0)), eAudioOk);
        // The mix runs a block behind the update, so this block may still hold sound from before
        // the seek and is not measured.
        Frame();
        const std::vector<float> mix = Frame(kRate / 10);
        EXPECT_NEAR(Pitch(mix), reader->PitchAt(at), reader->PitchAt(at) * 0.03);
        EXPECT_NEAR(Pitch(mix, 1), reader->PitchAt(at), reader->PitchAt(at) * 0.03);
        uint32_t position = 0;
        EXPECT_EQ(mBackend.GetPosition(channel, &position), eAudioOk);
        // One block of 20 ms and one of 100 ms have been rendered since the seek, hence the 120.
        EXPECT_NEAR(double(position), at * 1000.0 + 120.0, 60.0);
    }
    // Two loops: sent near the end three times, it comes round twice and
    // then stops.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // 300 ms are left and 30 blocks last 600 ms, so a loop ends up about 300 ms into the next
        // pass, at 300 Hz instead of the 1200 Hz of the end. The seeks themselves must not use up
        // a loop.
        ASSERT_EQ(mBackend.SetPosition(channel, 599700), eAudioOk);
        for (int i = 0; i < 30; ++i)
            Frame();
        mBackend.GetMemoryStats(&current, &most);
        EXPECT_LE(most, int(AudioBackend::kStreamPoolBytes + 64));
        if (pass < 2) {
            ASSERT_TRUE(Playing(channel)) << "a loop is left";
            uint32_t position = 0;
            mBackend.GetPosition(channel, &position);
            EXPECT_LT(position, 1000u) << "round to the start";
            EXPECT_NEAR(Pitch(Frame(kRate / 10)), 300.0, 9.0);
        } else {
            EXPECT_FALSE(Playing(channel)) << "no loop left: it ends";
        }
    }
    mBackend.ReleaseSound(sound);
}

TEST_F(AudioStreamTest, AStreamOpensOnTheLoaderAndAFailedOpenIsAnError)
{
    auto* reader = new ToneReader;
    reader->mbOpens = false;
    // Creation still succeeds, as Open checks. The failure shows only in the open state and when
    // the sound is played, and the sound must still be released.
    const AudioSoundHandle sound = Open(reader);
    AudioOpenState state = eAudioOpenLoading;
    EXPECT_EQ(mBackend.GetOpenState(sound, &state), eAudioOk);
    EXPECT_EQ(state, eAudioOpenError);
    AudioChannelHandle channel = 0;
    EXPECT_EQ(mBackend.PlaySound(sound, false, &channel), eAudioErrFormat);
    EXPECT_EQ(mBackend.ReleaseSound(sound), eAudioOk);

    AudioCreateInfo none;
    AudioSoundHandle missing = 0;
    // Without a reader there is nothing to load, so the call itself refuses.
    EXPECT_EQ(mBackend.CreateSound("x", eAudioModeCreateStream, &none, &missing), eAudioErrInvalidParam);
}

TEST_F(AudioStreamTest, ASoundReleasedWhileItsLoaderReadsIsFreedByTheLoader)
{
    std::atomic<bool> destroyed{false};
    auto* reader = new ToneReader;
    reader->mpDestroyed = &destroyed;
    // Closed before the backend gets the reader: CloseGate takes no lock, and the very first read
    // has to be caught.
    reader->CloseGate();
    AudioCreateInfo info;
    info.mpStream = reader;
    AudioSoundHandle sound = 0;
    // Not through Open, which waits for the loader and would never return while the gate is shut.
    ASSERT_EQ(mBackend.CreateSound("tone", eAudioModeCreateStream, &info, &sound), eAudioOk);
    while (!reader->IsAtGate())
        std::this_thread::yield();
    // The loader is inside Read, in the stream's chunk memory.
    AudioChannelHandle channel = 0;
    ASSERT_EQ(mBackend.PlaySound(sound, false, &channel), eAudioOk);
    // The gate opens only after this call, on this same thread, so a release that waited for the
    // read would hang here.
    EXPECT_EQ(mBackend.ReleaseSound(sound), eAudioOk);
    EXPECT_FALSE(Playing(channel));
    EXPECT_FALSE(destroyed.load()) << "the loader still reads";
    // The last use of the reader: from here on the loader may finish and destroy it.
    reader->OpenGate();
    mBackend.WaitForStreams();
    EXPECT_EQ(mBackend.Update(), eAudioOk);
    // Closing before the check, and before `destroyed` goes out of scope, gives the loader's
    // cleanup its last chance to run.
    mBackend.Close();
    EXPECT_TRUE(destroyed.load());
}

// The end callback of a stream's channel releases the sound and starts
// another stream on the same voice.
struct Restarter {
    AudioBackend* mpBackend = nullptr;
    AudioSoundHandle mSound = 0;
    AudioSoundHandle mNext = 0;
    AudioChannelHandle mNextChannel = 0;
    int mEnds = 0;
};

// Calls back into the backend that is calling it, and releases the very sound whose end is being
// reported.
AudioResult EndCallback(AudioChannelHandle channel, void* userData, AudioChannelEvent event, int)
{
    auto* restarter = static_cast<Restarter*>(userData);
    if (event != eAudioChannelEnd)
        return eAudioOk;
    // Counted before Stop, so a second end raised by that Stop would show up as 2 in the test.
    ++restarter->mEnds;
    restarter->mpBackend->Stop(channel);
    restarter->mpBackend->ReleaseSound(restarter->mSound);
    restarter->mpBackend->PlaySound(restarter->mNext, false, &restarter->mNextChannel);
    return eAudioOk;
}

TEST_F(AudioStreamTest, AStreamStoppedAndReleasedFromItsEndCallbackLetsTheNextPlay)
{
    auto* first = new ToneReader;
    // Five blocks long, so its end arrives well within the 12 frames the loop below allows.
    first->mFrames = kRate / 10;
    auto* second = new ToneReader;
    second->mFrames = kRate / 2;
    second->mBase = 900.0;
    Restarter restarter;
    restarter.mpBackend = &mBackend;
    restarter.mSound = Open(first);
    // Opened up front, so the callback can play it without waiting for the loader.
    restarter.mNext = Open(second);
    AudioChannelHandle channel = 0;
    ASSERT_EQ(mBackend.PlaySound(restarter.mSound, false, &channel), eAudioOk);
    mBackend.SetUserData(channel, &restarter);
    mBackend.SetCallback(channel, &EndCallback);
    for (int i = 0; i < 12 && restarter.mEnds == 0; ++i)
        Frame();
    ASSERT_EQ(restarter.mEnds, 1);
    ASSERT_TRUE(Playing(restarter.mNextChannel));
    Frame();
    // The first stream's 600 Hz is far outside the tolerance, so leftovers of it on the voice
    // would fail here.
    EXPECT_NEAR(Pitch(Frame(kRate / 10)), 900.0, 27.0);
    mBackend.ReleaseSound(restarter.mNext);
}

TEST_F(AudioStreamTest, PanPlacesAMonoSoundOnItsSide)
{
    struct Case {
        float pan;
        double leftOverRight; // at least (or, below 1, at most)
    };
    const Case cases[] = {{-1.0f, 4.0}, {0.0f, 1.0}, {1.0f, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        auto* reader = new ToneReader;
        reader->mChannels = 1;
        const AudioSoundHandle sound = Open(reader);
        AudioChannelHandle channel = 0;
        // Started paused so that the pan is in place before anything is mixed.
        ASSERT_EQ(mBackend.PlaySound(sound, true, &channel), eAudioOk);
        EXPECT_EQ(mBackend.SetPan(channel, c.pan), eAudioOk);
        EXPECT_EQ(mBackend.SetPaused(channel, false), eAudioOk);
        Frame();
        const std::vector<float> mix = Frame(kRate / 10);
        // The floor keeps the division defined when the right side is silent.
        const double ratio = SideRms(mix, 0) / std::max(SideRms(mix, 1), 1e-9);
        if (c.leftOverRight > 1.0)
            EXPECT_GT(ratio, c.leftOverRight);
        else if (c.leftOverRight < 1.0)
            EXPECT_LT(ratio, c.leftOverRight);
        else
            EXPECT_NEAR(ratio, 1.0, 0.05);
        // A silent mix has a ratio of 0 and would pass as panned right, so the level is checked
        // too.
        EXPECT_GT(audio_test::Rms(mix), 0.05);
        mBackend.ReleaseSound(sound);
    }
}

} // namespace
} // namespace audio_stream_test
