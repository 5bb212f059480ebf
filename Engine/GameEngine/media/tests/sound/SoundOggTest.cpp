// An Ogg Vorbis clip encoded here opens through libvorbisfile.
#include <gtest/gtest.h>

#include <vector>

#include "media/sound/OggVorbisEncode.h"
#include "media/tests/sound/SoundDataTestSupport.h"

namespace sound_test {
namespace {

TEST_F(SoundDataTest, AnOggVorbisClipOpensWithItsLength)
{
    StartSystem();
    const int rate = 22050;
    WriteBytes("theme.ogg", EncodeOggVorbis(audio_test::Sine(rate, rate, 441.0f, 0.5f), rate));
    SoundData* data = Data("theme.ogg");
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->GetLength(), 1.0f, 0.002f);
    float frequency = 0.0f;
    EXPECT_EQ(FmodAudio::GetSystem()->GetDefaultFrequency(data->GetSound(), &frequency), eAudioOk);
    EXPECT_EQ(frequency, float(rate));
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        EXPECT_NE(line.channel, "Sound") << line.text;

    // Cut in the middle of its pages: what decodes before the cut, or one line.
    std::vector<uint8_t> cut = EncodeOggVorbis(audio_test::Sine(rate, rate, 441.0f, 0.5f), rate);
    cut.resize(cut.size() / 2);
    WriteBytes("cut.ogg", cut);
    SoundData* half = Data("cut.ogg");
    ASSERT_NE(half, nullptr);
    EXPECT_LT(half->GetLength(), 1.0f);
}

} // namespace
} // namespace sound_test
