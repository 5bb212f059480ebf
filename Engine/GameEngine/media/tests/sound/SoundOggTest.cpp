// An Ogg Vorbis clip encoded here opens through libvorbisfile.
#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <vector>

#include "media/tests/sound/SoundDataTestSupport.h"

namespace sound_test {
namespace {

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int rate)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, 1, rate, 0.1f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    while (ogg_stream_flush(&stream, &page))
        append();
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append();
            }
        }
    };
    for (size_t at = 0; at < samples.size();) {
        const int count = int(std::min<size_t>(1024, samples.size() - at));
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int i = 0; i < count; ++i)
            buffer[0][i] = float(samples[at + size_t(i)]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, count);
        at += size_t(count);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        append();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

TEST_F(SoundDataTest, AnOggVorbisClipOpensWithItsLength)
{
    StartSystem();
    const int rate = 22050;
    WriteBytes("theme.ogg", EncodeOgg(audio_test::Sine(rate, rate, 441.0f, 0.5f), rate));
    SoundData* data = Data("theme.ogg");
    ASSERT_NE(data, nullptr);
    EXPECT_NEAR(data->GetLength(), 1.0f, 0.002f);
    float frequency = 0.0f;
    EXPECT_EQ(FmodAudio::GetSystem()->GetDefaultFrequency(data->GetSound(), &frequency), eAudioOk);
    EXPECT_EQ(frequency, float(rate));
    for (const velmora_test::ConsoleLine& line : mCapture.Lines())
        EXPECT_NE(line.channel, "Sound") << line.text;

    // Cut in the middle of its pages: what decodes before the cut, or one line.
    std::vector<uint8_t> cut = EncodeOgg(audio_test::Sine(rate, rate, 441.0f, 0.5f), rate);
    cut.resize(cut.size() / 2);
    WriteBytes("cut.ogg", cut);
    SoundData* half = Data("cut.ogg");
    ASSERT_NE(half, nullptr);
    EXPECT_LT(half->GetLength(), 1.0f);
}

} // namespace
} // namespace sound_test
