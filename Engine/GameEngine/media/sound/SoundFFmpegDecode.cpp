// Compressed sound files FFmpeg reads (mp3, wma, aif, ...), from the file's
// bytes in memory through an I/O context of our own, converted to 16-bit
// samples; more than two channels keep the first two.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/sound/SoundFileDecoders.h"

namespace {

// FFmpeg asks ReadPacket for the file in pieces of about this many bytes; the buffer of this size
// is only the first one, since FFmpeg may replace it.
constexpr int kIoBufferSize = 4096;

// A cursor over the caller's bytes, which it does not own. mPosition stays between 0 and mSize, so
// the subtraction in ReadPacket cannot wrap.
struct MemoryReader {
    const uint8_t* mpBytes;
    uint32_t mSize;
    uint32_t mPosition;
};

// Copies at most `size` bytes and moves the cursor on. For a file of 10000 bytes read 4096 at a
// time, the calls give 4096, 4096 and 1808 bytes, then AVERROR_EOF.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    const uint32_t left = reader->mSize - reader->mPosition;
    if (left == 0)
        return AVERROR_EOF;
    const uint32_t count = std::min<uint32_t>(left, uint32_t(std::max(size, 0)));
    std::memcpy(buffer, reader->mpBytes + reader->mPosition, count);
    reader->mPosition += count;
    return int(count);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(opaque);
    // This request asks for the total length and must leave the cursor where it is.
    if (whence & AVSEEK_SIZE)
        return reader->mSize;
    // The mask keeps the plain SEEK_ value and drops flags such as AVSEEK_FORCE that may be
    // combined with it.
    const int64_t base = (whence & 3) == SEEK_CUR ? reader->mPosition : (whence & 3) == SEEK_END ? reader->mSize : 0;
    const int64_t position = base + offset;
    // The position just past the last byte is accepted; the next read there reports the end of the
    // file.
    if (position < 0 || position > reader->mSize)
        return -1;
    reader->mPosition = uint32_t(position);
    return position;
}

// Fetches one sample and scales it to 16 bits. Planar formats keep a plane for each channel;
// packed ones interleave them in plane 0, so with 6 channels sample 2 of channel 1 lies at 2 * 6 +
// 1 = 13. `channels` must therefore be the frame's real channel count, not the number kept.
int16_t ToPcm16(const AVFrame& frame, AVSampleFormat format, int channel, int index, int channels)
{
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const uint8_t* plane = frame.extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    double value = 0.0;
    switch (av_get_packed_sample_fmt(format)) {
    // Unsigned 8-bit silence is 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
    case AV_SAMPLE_FMT_U8: return int16_t((int(plane[at]) - 128) << 8);
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(plane)[at];
    case AV_SAMPLE_FMT_S32: return int16_t(reinterpret_cast<const int32_t*>(plane)[at] >> 16);
    case AV_SAMPLE_FMT_S64: return int16_t(reinterpret_cast<const int64_t*>(plane)[at] >> 48);
    case AV_SAMPLE_FMT_FLT: value = reinterpret_cast<const float*>(plane)[at]; break;
    case AV_SAMPLE_FMT_DBL: value = reinterpret_cast<const double*>(plane)[at]; break;
    default: return 0;
    }
    // NaN would pass through the clamp and has no defined rounding, so it becomes silence.
    if (!std::isfinite(value))
        return 0;
    // Floating-point samples may exceed full scale; the clamp keeps the cast in range, so 1.5
    // gives 32767 and -1.0 gives -32767.
    return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// Appends a decoded frame; false when the pool has no room.
bool AppendFrame(const AVFrame& frame, int channels, int kept, PcmBlock& pcm)
{
    const AVSampleFormat format = AVSampleFormat(frame.format);
    // Two bytes for each kept sample: 1152 stereo samples need 1152 * 2 * 2 = 4608 bytes.
    const uint32_t bytes = uint32_t(frame.nb_samples) * uint32_t(kept) * 2;
    if (!pcm.Reserve(bytes))
        return false;
    // End is taken after Reserve, because growing may move the block.
    auto* to = reinterpret_cast<int16_t*>(pcm.End());
    for (int i = 0; i < frame.nb_samples; ++i)
        for (int c = 0; c < kept; ++c)
            *to++ = ToPcm16(frame, format, c, i, channels);
    pcm.Commit(bytes);
    return true;
}

// The decoding state, freed on every way out.
struct Decoding {
    // The I/O context holds this member's address, so a Decoding must stay where it was made while
    // FFmpeg uses it.
    MemoryReader mReader{};
    AVIOContext* mpIo = nullptr;
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpCodec = nullptr;
    AVPacket* mpPacket = nullptr;
    AVFrame* mpFrame = nullptr;

    // The format context goes before the I/O context, since closing it may still touch the I/O it
    // was given. Members that were not reached are still null, which these FFmpeg calls accept.
    ~Decoding()
    {
        av_frame_free(&mpFrame);
        av_packet_free(&mpPacket);
        avcodec_free_context(&mpCodec);
        avformat_close_input(&mpFormat);
        if (mpIo) {
            // The buffer is freed through the context, not through the first pointer, because
            // FFmpeg may have swapped it; avio_context_free does not free it.
            av_freep(&mpIo->buffer);
            avio_context_free(&mpIo);
        }
    }
};

} // namespace

bool DecodeWithFFmpeg(const uint8_t* bytes, uint32_t size, DecodedSound* out, const char** error)
{
    // The log level is global to the process, and the static initialiser sets it once, on the
    // first decode.
    static const bool sQuiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)sQuiet;
    Decoding d;
    d.mReader = {bytes, size, 0};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer)
        d.mpIo = avio_alloc_context(buffer, kIoBufferSize, 0, &d.mReader, &ReadPacket, nullptr, &SeekPacket);
    if (!d.mpIo) {
        // Without a context nothing else owns the buffer yet, so it is freed here.
        av_free(buffer);
        *error = "the decoder could not start";
        return false;
    }
    d.mpFormat = avformat_alloc_context();
    if (!d.mpFormat) {
        *error = "the decoder could not start";
        return false;
    }
    d.mpFormat->pb = d.mpIo;
    // With this flag avformat_close_input leaves the I/O context alone, and ~Decoding frees it.
    d.mpFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure FFmpeg frees the format context and nulls the pointer, so the destructor does not
    // close it again.
    if (avformat_open_input(&d.mpFormat, nullptr, nullptr, nullptr) < 0) {
        *error = "not a sound format the decoder knows";
        return false;
    }
    const AVCodec* codec = nullptr;
    // A failed probe is folded into -1, so one test below covers both an unreadable file and one
    // without audio.
    const int stream = avformat_find_stream_info(d.mpFormat, nullptr) < 0
                           ? -1
                           : av_find_best_stream(d.mpFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        *error = "the file holds no sound the decoder reads";
        return false;
    }
    d.mpCodec = avcodec_alloc_context3(codec);
    if (!d.mpCodec || avcodec_parameters_to_context(d.mpCodec, d.mpFormat->streams[stream]->codecpar) < 0 ||
        avcodec_open2(d.mpCodec, codec, nullptr) < 0) {
        *error = "the decoder could not start";
        return false;
    }
    // The layout is read after the codec is open, since opening may settle values the container
    // left out. Every later frame is held to these two numbers.
    const int channels = d.mpCodec->ch_layout.nb_channels;
    const int rate = d.mpCodec->sample_rate;
    if (channels < 1 || rate < 1000 || rate > 192000) {
        *error = "the sound's layout is not one the layer plays";
        return false;
    }
    const int kept = std::min(channels, 2);
    d.mpPacket = av_packet_alloc();
    d.mpFrame = av_frame_alloc();
    if (!d.mpPacket || !d.mpFrame) {
        *error = "the decoder could not start";
        return false;
    }
    PcmBlock pcm;
    bool more = true;
    while (more) {
        const int read = av_read_frame(d.mpFormat, d.mpPacket);
        // The end of the file and a read error are treated alike: a null packet makes the decoder
        // give up the frames it still holds, and the inner loop collects them in this last round.
        if (read < 0) {
            more = false;
            avcodec_send_packet(d.mpCodec, nullptr);
        } else if (d.mpPacket->stream_index == stream) {
            // A damaged packet is dropped; what decodes around it stays.
            avcodec_send_packet(d.mpCodec, d.mpPacket);
        }
        // av_read_frame fills the packet with a new reference each time, so it is released in each
        // round, also for packets of other streams.
        av_packet_unref(d.mpPacket);
        // Draining until the decoder has no frame ready also makes room for the next packet, which
        // it could otherwise refuse.
        while (avcodec_receive_frame(d.mpCodec, d.mpFrame) >= 0) {
            // The output has a single channel count and rate, so a change midway fails the whole
            // decode; the samples gathered so far go with `pcm`.
            const bool same = d.mpFrame->ch_layout.nb_channels == channels && d.mpFrame->sample_rate == rate;
            const bool appended = same && AppendFrame(*d.mpFrame, channels, kept, pcm);
            av_frame_unref(d.mpFrame);
            if (!appended) {
                *error = same ? "no memory in the sound pool" : "the sound changes its layout midway";
                return false;
            }
        }
    }
    if (pcm.GetSize() == 0) {
        *error = "the file holds no samples the decoder reads";
        return false;
    }
    pcm.MoveTo(out, kept, rate);
    return true;
}
