/*
 * Encodes 16-bit PCM held in memory into one Ogg Vorbis byte stream. Samples go in blocks through
 * the analysis, the bitrate stage and the Ogg stream, and append copies each finished page to out.
 * The three header packets go in first, and an empty write at the end lets the encoder give out
 * its last blocks.
 */
#include "media/sound/OggVorbisEncode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int rate, float quality, int channels)
{
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 2)
        return out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A failed setup still leaves info to be cleared before returning.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number: the same tone gives the same bytes.
    ogg_stream_init(&stream, 1);
    ogg_page page;
    auto append = [&] {
        // The page points into memory owned by the stream, so it is copied before the next call on
        // the stream.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushed rather than paged out, so that the audio starts on a fresh page, as Vorbis in Ogg
    // requires.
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
    // A trailing half frame is dropped: 5 samples in stereo make 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    for (size_t at = 0; at < frames;) {
        const int count = int(std::min<size_t>(1024, frames - at));
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        // Splits the interleaved samples by channel; -32768 becomes -1.0 and 16384 becomes 0.5.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = float(samples[(at + size_t(i)) * size_t(channels) + size_t(c)]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, count);
        at += size_t(count);
        drain();
    }
    // Zero samples mark the end of the stream, so the following drain also gets the blocks held
    // back until then.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        append();
    // The block goes before the dsp state it was made from, and that before the info it refers to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
