// The decoder over movies we make ourselves: the drawn colours come back,
// frames are counted and timed by the decoder's own clock, the sound reaches
// the sound layer, and anything that is not one of our movies is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/video/MovieDecoder.h"
#include "Platform/video/MovieMaker.h"

namespace movie_decoder_test {
namespace {

std::vector<uint8_t> MakeMovie(const MovieMaker::Options& options)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT, since ASSERT cannot be used in a function that returns a value. On failure the test
    // goes on with empty bytes.
    EXPECT_TRUE(MovieMaker::Make(options, bytes, error)) << error;
    return bytes;
}

// Planes of a frame, each padded past its row so the pitch is honoured.
struct Frame {
    // Sizes follow the order of MoviePlanes::Plane: Y, Cr, Cb, A.
    Frame(int width, int height)
    {
        const int sizes[MoviePlanes::ePlaneCount][2] = {
            {width, height}, {(width + 1) / 2, (height + 1) / 2}, {(width + 1) / 2, (height + 1) / 2}, {width, height}};
        for (int i = 0; i < MoviePlanes::ePlaneCount; ++i) {
            // A width of 64 gives a pitch of 77, so rows written without regard to the pitch land
            // in the wrong place and the colours fail.
            mPitch[i] = sizes[i][0] + 13;
            mBytes[i].assign(size_t(mPitch[i]) * size_t(sizes[i][1]), 0x5A);
            // Points into this object's own vectors: a copy of a Frame would still send the
            // decoder to the original's bytes.
            mPlanes.mPlanes[i] = {mBytes[i].data(), mPitch[i]};
        }
    }
    uint8_t At(int plane, int x, int y) const { return mBytes[plane][size_t(y) * size_t(mPitch[plane]) + size_t(x)]; }
    // Looks at the padding as well as the pixels, so one stray byte anywhere in the plane counts.
    bool Untouched(int plane) const
    {
        for (uint8_t b : mBytes[plane])
            if (b != 0x5A)
                return false;
        return true;
    }

    std::vector<uint8_t> mBytes[MoviePlanes::ePlaneCount];
    int mPitch[MoviePlanes::ePlaneCount] = {};
    MoviePlanes mPlanes;
};

// What the movie effect shows for a pixel.
void ShownColour(const Frame& f, int x, int y, int rgb[3])
{
    // Undoes RgbToYuv, but centres chroma on 127.5 where that function uses 128. The white field,
    // 235 in each channel, therefore comes back as 236, 234, 236, which is part of why ExpectDrawn
    // allows a difference of 2.
    const double luma = f.At(MoviePlanes::eY, x, y) / 255.0;
    const double u = f.At(MoviePlanes::eCb, x / 2, y / 2) / 255.0 - 0.5;
    const double v = f.At(MoviePlanes::eCr, x / 2, y / 2) / 255.0 - 0.5;
    const double shown[3] = {luma + 1.402 * v, luma - 0.344136 * u - 0.714136 * v, luma + 1.772 * u};
    for (int i = 0; i < 3; ++i)
        rgb[i] = int(std::lround(std::clamp(shown[i], 0.0, 1.0) * 255.0));
}

// Every pixel whose 2 x 2 block is drawn in one colour shows that colour
// within 2; the alpha plane holds the drawn alpha.
void ExpectDrawn(const MovieMaker::Options& options, int frame, const Frame& f)
{
    // Counted and reported once per frame, so a bad frame gives one failure instead of thousands.
    int wrong = 0;
    for (int y = 0; y < options.mHeight; ++y) {
        for (int x = 0; x < options.mWidth; ++x) {
            uint8_t drawn[3], alpha = 0, corner[3], cornerAlpha = 0;
            MovieMaker::DrawnPixel(options, frame, x, y, drawn, &alpha);
            // The block's top-left pixel, the one its chroma was taken from.
            MovieMaker::DrawnPixel(options, frame, x & ~1, y & ~1, corner, &cornerAlpha);
            // Checked before the skip below: alpha has a value for each pixel, so block edges do
            // not matter to it.
            if (options.mbAlpha && f.At(MoviePlanes::eA, x, y) != alpha)
                ++wrong;
            // At width 37 the third field starts at x = 19, but that pixel shares a block with 18
            // from the second field. Its chroma is the neighbour's, so its colour cannot be
            // compared.
            if (std::memcmp(drawn, corner, 3) != 0)
                continue;
            int shown[3];
            ShownColour(f, x, y, shown);
            for (int i = 0; i < 3; ++i)
                if (std::abs(shown[i] - drawn[i]) > 2)
                    ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MovieCase {
    const char* mName;
    int mWidth;
    int mHeight;
    bool mbAlpha;
};

class MovieDecoderColours : public testing::TestWithParam<MovieCase> {};

TEST_P(MovieDecoderColours, EveryFrameDecodesToTheDrawnColours)
{
    MovieMaker::Options options;
    options.mWidth = GetParam().mWidth;
    options.mHeight = GetParam().mHeight;
    options.mbAlpha = GetParam().mbAlpha;
    options.mFrames = 7;
    const std::vector<uint8_t> bytes = MakeMovie(options);
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(file)) << decoder.GetError();
    const MovieDecoder::Info& info = decoder.GetInfo();
    EXPECT_EQ(info.mWidth, options.mWidth);
    EXPECT_EQ(info.mHeight, options.mHeight);
    EXPECT_EQ(info.mChromaWidth, (options.mWidth + 1) / 2);
    EXPECT_EQ(info.mChromaHeight, (options.mHeight + 1) / 2);
    EXPECT_EQ(info.mbAlpha, options.mbAlpha);
    EXPECT_FALSE(info.mbSound);
    EXPECT_EQ(info.mFrameCount, 7);
    EXPECT_DOUBLE_EQ(info.mFramesPerSecond, 30.0);
    EXPECT_EQ(info.mVideoCodec, "ffv1");

    decoder.Pause(false);
    for (int i = 0; i < options.mFrames; ++i) {
        // A fresh frame each time, so the fill pattern shows whether this decode touched the A
        // plane.
        Frame f(options.mWidth, options.mHeight);
        // The loop keeps the player's order: ask whether to wait, decode, move on, advance the
        // clock. One step of 1/30 s makes the next frame due, so no pass should have to wait.
        EXPECT_FALSE(decoder.Wait());
        ASSERT_TRUE(decoder.DoFrame(f.mPlanes)) << "frame " << i;
        EXPECT_EQ(decoder.GetCurrentFrame(), i + 1);
        ExpectDrawn(options, i, f);
        // A movie without alpha leaves the A plane alone.
        EXPECT_EQ(f.Untouched(MoviePlanes::eA), !options.mbAlpha);
        decoder.NextFrame();
        decoder.Advance(1.0 / 30.0);
    }
}

// The odd sizes test the rounding up of chroma: 37 x 29 has chroma planes of 19 x 15, and 21 x 11
// has 11 x 6.
INSTANTIATE_TEST_SUITE_P(Movies, MovieDecoderColours,
                         testing::Values(MovieCase{"Plain", 64, 48, false}, MovieCase{"Alpha", 64, 48, true},
                                         MovieCase{"OddSize", 37, 29, false}, MovieCase{"OddAlpha", 21, 11, true}),
                         [](const testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.mName); });

// Four silent frames at the default 30 per second, due at 0, 1/30, 2/30 and 3/30 s.
MovieMaker::Options ShortMovie()
{
    MovieMaker::Options options;
    options.mWidth = 16;
    options.mHeight = 16;
    options.mFrames = 4;
    return options;
}

TEST(MovieDecoderTest, FramesComeWhenTheClockSaysAndNotWhilePaused)
{
    const std::vector<uint8_t> bytes = MakeMovie(ShortMovie());
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(file));
    Frame f(16, 16);
    // Opened paused: nothing is due and the clock stands.
    EXPECT_TRUE(decoder.IsPaused());
    EXPECT_TRUE(decoder.Wait());
    decoder.Advance(1.0);
    EXPECT_EQ(decoder.GetClock(), 0.0);

    decoder.Pause(false);
    EXPECT_FALSE(decoder.Wait()); // frame 1 is due at 0
    ASSERT_TRUE(decoder.DoFrame(f.mPlanes));
    EXPECT_FALSE(decoder.ShouldSkip());
    decoder.NextFrame();
    // The clock is still at 0 and frame 2 is due at 1/30 s.
    EXPECT_TRUE(decoder.Wait());
    // Thirty steps of 1/30 s add up to frame 2's time despite rounding.
    for (int i = 0; i < 30; ++i)
        decoder.Advance(1.0 / 900.0);
    EXPECT_FALSE(decoder.Wait());

    // Frame 3 is due as well: frame 2 is skipped for it.
    decoder.Advance(1.5 / 30.0);
    // The clock is now at 2.5/30 s, past frame 3's time of 2/30 and short of frame 4's 3/30. So
    // frame 2 is to be skipped and frame 3 is not.
    ASSERT_TRUE(decoder.DoFrame(f.mPlanes));
    EXPECT_EQ(decoder.GetCurrentFrame(), 2);
    EXPECT_TRUE(decoder.ShouldSkip());
    decoder.NextFrame();
    ASSERT_TRUE(decoder.DoFrame(f.mPlanes));
    EXPECT_EQ(decoder.GetCurrentFrame(), 3);
    EXPECT_FALSE(decoder.ShouldSkip());
}

TEST(MovieDecoderTest, PastTheLastFrameItStartsOverAtFrameOne)
{
    const MovieMaker::Options options = ShortMovie();
    const std::vector<uint8_t> bytes = MakeMovie(options);
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(file));
    decoder.Pause(false);
    Frame f(16, 16);
    // Four steps bring the clock to 4/30 s, the length of the movie.
    for (int i = 0; i < options.mFrames; ++i) {
        ASSERT_TRUE(decoder.DoFrame(f.mPlanes));
        decoder.NextFrame();
        decoder.Advance(1.0 / 30.0);
    }
    // The last frame stays current until the next decode.
    EXPECT_EQ(decoder.GetCurrentFrame(), options.mFrames);
    EXPECT_FALSE(decoder.Wait());
    ASSERT_TRUE(decoder.DoFrame(f.mPlanes));
    EXPECT_EQ(decoder.GetCurrentFrame(), 1);
    // Starting over takes the movie's length off the clock, 4/30 less 4/30. The tolerance covers
    // rounding in the summed steps.
    EXPECT_NEAR(decoder.GetClock(), 0.0, 1e-9);
    // The pixels prove that the first picture was decoded again, not just that the counter was
    // reset.
    ExpectDrawn(options, 0, f);
}

TEST(MovieDecoderTest, TheSoundPlaysOnItsOwnChannelAtTheMovieVolume)
{
    // Declared before the decoder and so destroyed after it, as the decoder is given a pointer to
    // it.
    FakeAudioBackend backend;
    ASSERT_EQ(backend.Init(AudioInitParams()), eAudioOk);
    AudioGroupHandle group = 0;
    ASSERT_EQ(backend.CreateGroup("movies", &group), eAudioOk);
    MovieMaker::Options options = ShortMovie();
    options.mToneHz = 440;
    // Fifteen frames at 30 per second make the half second of sound checked below.
    options.mFrames = 15;
    const std::vector<uint8_t> bytes = MakeMovie(options);
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(file, MovieSoundOutput{&backend, group}));
    EXPECT_TRUE(decoder.GetInfo().mbSound);
    EXPECT_EQ(decoder.GetInfo().mSoundCodec, "flac");
    EXPECT_EQ(decoder.GetInfo().mSoundRate, 48000);
    const AudioChannelHandle channel = decoder.GetSoundChannel();
    ASSERT_NE(channel, 0u);
    bool paused = false;
    AudioGroupHandle channelGroup = 0;
    // The sound channel must start paused, as the picture does, or it would run ahead of the first
    // frame.
    EXPECT_EQ(backend.GetPaused(channel, &paused), eAudioOk);
    EXPECT_TRUE(paused);
    EXPECT_EQ(backend.GetChannelGroup(channel, &channelGroup), eAudioOk);
    EXPECT_EQ(channelGroup, group);
    const FakeAudioBackend::Voice* voice = backend.FindVoice(channel);
    ASSERT_NE(voice, nullptr);
    // Half a second of tone at 48 kHz.
    EXPECT_EQ(voice->mFrames, 24000u);

    decoder.Pause(false);
    EXPECT_EQ(backend.GetPaused(channel, &paused), eAudioOk);
    EXPECT_FALSE(paused);
    // The expected level is the setting over 32768, after clamping it to 0 to 65536: 16384 gives
    // 0.5, -5 gives silence and 70000 sounds the same as 65536.
    const struct {
        int mSet;
        float mHeard;
    } volumes[] = {{65536, 2.0f}, {16384, 0.5f}, {-5, 0.0f}, {70000, 2.0f}};
    for (const auto& v : volumes) {
        decoder.SetVolume(v.mSet);
        // No valid volume, so a call that leaves it unset cannot pass by chance.
        float heard = -1.0f;
        EXPECT_EQ(backend.GetVolume(channel, &heard), eAudioOk);
        EXPECT_FLOAT_EQ(heard, v.mHeard) << v.mSet;
    }
    decoder.Close();
    // Close must release the channel, after which its handle is no longer known. The paused flag
    // merely fills the output argument here.
    EXPECT_EQ(backend.IsPlaying(channel, &paused), eAudioErrInvalidHandle);
}

TEST(MovieDecoderTest, WhatIsNotOneOfOurMoviesDoesNotOpen)
{
    const std::vector<uint8_t> good = MakeMovie(ShortMovie());
    // The first 40 bytes of a good movie: it starts like Matroska but stops long before any
    // picture.
    std::vector<uint8_t> header(good.begin(), good.begin() + 40);
    std::vector<uint8_t> noise(4096);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t seed = 7;
    for (uint8_t& b : noise)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    // The start of a WAVE file, a well-formed header of another container.
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const struct {
        const char* mName;
        std::vector<uint8_t> mBytes;
    } cases[] = {{"empty", {}}, {"noise", noise}, {"wave", wave}, {"header only", header}};
    for (const auto& c : cases) {
        MovieFileMemory file(c.mBytes);
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(file)) << c.mName;
        EXPECT_FALSE(decoder.IsOpen()) << c.mName;
        EXPECT_FALSE(decoder.GetError().empty()) << c.mName;
        Frame f(4, 4);
        // A refused decoder must still take a decode call, answering false with the read error
        // set.
        EXPECT_FALSE(decoder.DoFrame(f.mPlanes));
        EXPECT_TRUE(decoder.HasReadError());
    }
}

// Matroska of the same planes under another codec that FFmpeg decodes well:
// still not one of ours.
TEST(MovieDecoderTest, AMovieOfAnotherCodecIsRefusedNamingTheCodec)
{
    MovieMaker::Options options = ShortMovie();
    // Container, size and planes stay the same, so the codec is the one thing left to refuse.
    options.mpVideoEncoder = "ffvhuff";
    const std::vector<uint8_t> bytes = MakeMovie(options);
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    EXPECT_FALSE(decoder.Open(file));
    EXPECT_FALSE(decoder.IsOpen());
    // The codec's name in the message shows that the movie was refused for its codec and not for
    // some other failure.
    EXPECT_NE(decoder.GetError().find("ffvhuff"), std::string::npos) << decoder.GetError();
}

TEST(MovieDecoderTest, ACutMovieGivesTheFramesItHoldsAndThenReadErrors)
{
    MovieMaker::Options options = ShortMovie();
    options.mFrames = 30;
    const std::vector<uint8_t> bytes = MakeMovie(options);
    // Half the bytes keep the headers at the front, so the movie still opens, but with fewer than
    // its 30 frames.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    MovieFileMemory file(cut);
    MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(file)) << decoder.GetError();
    const int frames = decoder.GetFrameCount();
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 30);
    decoder.Pause(false);
    Frame f(16, 16);
    int decoded = 0;
    for (int i = 0; i < frames; ++i) {
        decoded += decoder.DoFrame(f.mPlanes) ? 1 : 0;
        // Moves on even after a failed decode. The clock is not advanced, because this test counts
        // frames and ignores their timing.
        decoder.NextFrame();
    }
    // The cut may fall inside the last frame counted, so that one is allowed to fail.
    EXPECT_GE(decoded, frames - 1);
}

} // namespace
} // namespace movie_decoder_test
