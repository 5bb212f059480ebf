/*
 * Draws a test pattern and encodes it into a Matroska movie in memory, with an optional sine tone,
 * and can save the result to disk. Make checks the options, opens the encoders and writes the
 * header. Then, for each frame, it draws, encodes and adds the tone up to that frame's end, so
 * sound and picture advance together. Both encoders are drained before the trailer is written. One
 * Output object owns the muxer and encoders, so an early return needs no cleanup of its own.
 * DrawnPixel depends on nothing but its arguments, which lets tests work out the expected picture.
 */
#include "Platform/video/MovieMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Platform/video/MovieFFmpeg.h"

const uint8_t MovieMaker::kFieldColours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 70, 210}, {235, 235, 235}};

namespace {

constexpr uint8_t kBackground[3] = {16, 16, 16};
constexpr uint8_t kBar[3] = {240, 220, 0};
constexpr uint8_t kOpaque = 255;
constexpr uint8_t kSeeThrough = 96;

uint8_t ClampByte(double value)
{
    // Rounds first, then clamps: the blue difference of pure blue comes to about 255.5, which may
    // round to 256 and would wrap to 0 as a byte.
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

// The muxer and what it holds, freed in one place.
struct Output {
    AVFormatContext* mpFormat = nullptr;
    AVCodecContext* mpVideo = nullptr;
    AVCodecContext* mpSound = nullptr;
    // The streams belong to mpFormat and are freed with it.
    AVStream* mpVideoStream = nullptr;
    AVStream* mpSoundStream = nullptr;
    // True while mpFormat->pb is an open memory buffer, which has to be closed by its own call.
    bool mbOpenBuffer = false;

    ~Output()
    {
        avcodec_free_context(&mpVideo);
        avcodec_free_context(&mpSound);
        // The buffer is reached through mpFormat, so it is closed before the context is freed.
        if (mpFormat && mbOpenBuffer) {
            uint8_t* bytes = nullptr;
            avio_close_dyn_buf(mpFormat->pb, &bytes);
            av_free(bytes);
        }
        avformat_free_context(mpFormat);
    }
};

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// Sends one frame (null: the end) and writes every packet that comes out.
bool Encode(Output& out, AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    MovieFFmpegPacket packet;
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet.Get());
        // Neither is an error: the encoder wants another frame, or it has been drained after the
        // null frame.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer may pick another time base when the header is written. At 30 frames per
        // second, frame 3 becomes 100 in a stream that counts milliseconds.
        av_packet_rescale_ts(packet.Get(), codec->time_base, stream->time_base);
        packet.Get()->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the same packet serves
        // the next round.
        if (av_interleaved_write_frame(out.mpFormat, packet.Get()) < 0)
            return false;
    }
}

void DrawPicture(const MovieMaker::Options& options, int index, AVFrame* frame)
{
    // Rounded up so an odd last column or row keeps its chroma: a width of 37 gives 19, and the
    // last sample reads pixel 36, still inside the picture.
    const int chromaWidth = (options.mWidth + 1) / 2;
    const int chromaHeight = (options.mHeight + 1) / 2;
    for (int y = 0; y < options.mHeight; ++y) {
        for (int x = 0; x < options.mWidth; ++x) {
            uint8_t rgb[3], yuv[3], alpha = 0;
            MovieMaker::DrawnPixel(options, index, x, y, rgb, &alpha);
            MovieMaker::RgbToYuv(rgb, yuv);
            // Rows are linesize bytes apart, which may be more than the width.
            frame->data[0][y * frame->linesize[0] + x] = yuv[0];
            if (options.mbAlpha)
                frame->data[3][y * frame->linesize[3] + x] = alpha;
        }
    }
    // Chroma from the top-left pixel of each 2 x 2 block, so a field's
    // colour is exact wherever its blocks do not straddle an edge.
    for (int y = 0; y < chromaHeight; ++y) {
        for (int x = 0; x < chromaWidth; ++x) {
            uint8_t rgb[3], yuv[3], alpha = 0;
            MovieMaker::DrawnPixel(options, index, x * 2, y * 2, rgb, &alpha);
            MovieMaker::RgbToYuv(rgb, yuv);
            frame->data[1][y * frame->linesize[1] + x] = yuv[1];
            frame->data[2][y * frame->linesize[2] + x] = yuv[2];
        }
    }
}

// A stream of the muxer with its encoder, set up by `configure` and opened;
// false with the reason when the encoder is missing or refuses.
template <class Configure>
bool OpenStream(Output& out, const AVCodec* codec, const char* name, AVStream*& stream, AVCodecContext*& context,
                std::string& error, Configure configure)
{
    // A missing codec or stream leaves the context null, so one test covers the three failures.
    stream = codec ? avformat_new_stream(out.mpFormat, nullptr) : nullptr;
    context = stream ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        error = std::string("no ") + name + " encoder";
        return false;
    }
    configure(*context);
    // Matroska keeps codec headers in the file header, not in the packets, and the encoder has to
    // know this before it opens.
    if (out.mpFormat->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, context) < 0) {
        error = std::string("the ") + name + " encoder does not open";
        return false;
    }
    // A wish until the header is written, which is why Encode rescales from the codec's time base.
    stream->time_base = context->time_base;
    stream->avg_frame_rate = context->framerate;
    return true;
}

bool OpenVideo(const MovieMaker::Options& options, Output& out, std::string& error)
{
    // The name also goes into the error text, and appending a null pointer to a string is
    // undefined.
    const char* name = options.mpVideoEncoder ? options.mpVideoEncoder : "";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    return OpenStream(out, codec, name, out.mpVideoStream, out.mpVideo, error, [&](AVCodecContext& c) {
        c.width = options.mWidth;
        c.height = options.mHeight;
        c.pix_fmt = options.mbAlpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
        // Full range, to match what RgbToYuv produces.
        c.color_range = AVCOL_RANGE_JPEG;
        c.time_base = AVRational{1, options.mFramesPerSecond};
        c.framerate = AVRational{options.mFramesPerSecond, 1};
        // Each frame is a key frame and decodes without its neighbours.
        c.gop_size = 1;
        // For FFV1 this selects the version of the bitstream.
        c.level = 3;
        c.thread_count = 1;
    });
}

bool OpenSound(const MovieMaker::Options& options, Output& out, std::string& error)
{
    return OpenStream(out, avcodec_find_encoder(AV_CODEC_ID_FLAC), "FLAC", out.mpSoundStream, out.mpSound, error,
                      [&](AVCodecContext& c) {
                          c.sample_fmt = AV_SAMPLE_FMT_S16;
                          c.sample_rate = options.mSoundRate;
                          av_channel_layout_default(&c.ch_layout, 1);
                          c.time_base = AVRational{1, options.mSoundRate};
                      });
}

// The tone from sample `first` up to sample `end` (exclusive), in blocks of
// the encoder's frame size.
bool WriteTone(const MovieMaker::Options& options, Output& out, int64_t& first, int64_t end)
{
    AVCodecContext& c = *out.mpSound;
    // A frame size of 0 means the encoder sets no block size, so one is chosen here.
    const int block = c.frame_size > 0 ? c.frame_size : 4096;
    MovieFFmpegFrame frame;
    while (first < end) {
        const int count = int(std::min<int64_t>(block, end - first));
        AVFrame* f = frame.Get();
        // The encoder may still hold the last block, so each block gets a fresh buffer. The unref
        // also clears the fields, which is why they are set again.
        av_frame_unref(f);
        f->format = AV_SAMPLE_FMT_S16;
        f->sample_rate = c.sample_rate;
        f->nb_samples = count;
        av_channel_layout_copy(&f->ch_layout, &c.ch_layout);
        if (av_frame_get_buffer(f, 0) < 0)
            return false;
        auto* samples = reinterpret_cast<int16_t*>(f->data[0]);
        for (int i = 0; i < count; ++i) {
            // Time comes from the absolute sample number, so the wave runs on without a jump
            // between blocks and calls.
            const double t = double(first + i) / options.mSoundRate;
            // At 0.4 of full scale the peak is 13107, well inside 16 bits.
            samples[i] = int16_t(std::lround(0.4 * 32767.0 * std::sin(2.0 * std::numbers::pi * options.mToneHz * t)));
        }
        // Counted in samples, as the sound time base is one over the rate.
        f->pts = first;
        first += count;
        if (!Encode(out, &c, out.mpSoundStream, f))
            return false;
    }
    return true;
}

} // namespace

void MovieMaker::RgbToYuv(const uint8_t rgb[3], uint8_t yuv[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    // Output order is Y, Cb, Cr. The first field, 220, 40, 40, has a luma of 93.82 and gives 94,
    // 98, 218.
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    yuv[0] = ClampByte(y);
    yuv[1] = ClampByte((b - y) / 1.772 + 128.0);
    yuv[2] = ClampByte((r - y) / 1.402 + 128.0);
}

void MovieMaker::DrawnPixel(const Options& options, int frame, int x, int y, uint8_t rgb[3], uint8_t* alpha)
{
    const uint8_t* colour = kBackground;
    if (y < FieldRows(options)) {
        // At width 64 each field is 16 pixels wide, so x = 16 starts the second. The minimum holds
        // an x past the right edge in the last field.
        colour = kFieldColours[std::min(3, x * 4 / options.mWidth)];
    } else {
        const int barWidth = std::max(2, options.mWidth / 8);
        const int step = std::max(1, options.mWidth / 30);
        // At width 64 the bar is 8 wide and moves 2 pixels a frame, so frame 30 starts it at 60.
        const int left = int((int64_t(frame) * step) % options.mWidth);
        // Distance from the bar's left edge, wrapped round the width. With left 60 of 64, x = 2
        // gives 6, so the bar covers 60 to 63 and goes on at 0 to 3.
        if ((x - left + options.mWidth) % options.mWidth < barWidth)
            colour = kBar;
    }
    std::copy(colour, colour + 3, rgb);
    *alpha = !options.mbAlpha || x < options.mWidth / 2 ? kOpaque : kSeeThrough;
}

bool MovieMaker::Make(const Options& options, std::vector<uint8_t>& bytes, std::string& error)
{
    // Cleared first and filled at the very end, so a failure leaves it empty.
    bytes.clear();
    if (options.mWidth < 1 || options.mHeight < 1 || options.mWidth > 8192 || options.mHeight > 8192)
        return Fail(error, "the size must be 1 to 8192 pixels each way");
    if (options.mFrames < 1 || options.mFrames > 100000)
        return Fail(error, "the frame count must be 1 to 100000");
    if (options.mFramesPerSecond < 1 || options.mFramesPerSecond > 240)
        return Fail(error, "the frame rate must be 1 to 240");
    // This also refuses a sound rate of 0 for a silent movie, since 0 >= 0 holds.
    if (options.mToneHz < 0 || options.mToneHz * 2 >= options.mSoundRate)
        return Fail(error, "the tone must lie below half the sound rate");

    Output out;
    if (avformat_alloc_output_context2(&out.mpFormat, nullptr, "matroska", nullptr) < 0 || !out.mpFormat)
        return Fail(error, "no Matroska writer");
    if (!OpenVideo(options, out, error))
        return false;
    if (options.mToneHz > 0 && !OpenSound(options, out, error))
        return false;
    if (avio_open_dyn_buf(&out.mpFormat->pb) < 0)
        return Fail(error, "out of memory");
    out.mbOpenBuffer = true;
    if (avformat_write_header(out.mpFormat, nullptr) < 0)
        return Fail(error, "the Matroska header cannot be written");

    MovieFFmpegFrame picture;
    AVFrame* f = picture.Get();
    f->format = out.mpVideo->pix_fmt;
    f->width = options.mWidth;
    f->height = options.mHeight;
    f->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(f, 0) < 0)
        return Fail(error, "out of memory");
    int64_t soundDone = 0;
    for (int i = 0; i < options.mFrames; ++i) {
        // The encoder may still refer to the last picture; drawing over a shared buffer would
        // change it, so this copies when needed.
        if (av_frame_make_writable(f) < 0)
            return Fail(error, "out of memory");
        DrawPicture(options, i, f);
        f->pts = i;
        if (!Encode(out, out.mpVideo, out.mpVideoStream, f))
            return Fail(error, "a frame does not encode");
        // The end is computed from the frame number, not summed, so rounding does not build up. At
        // 48000 Hz and 30 frames per second it is 1600, then 3200.
        if (out.mpSound &&
            !WriteTone(options, out, soundDone, int64_t(i + 1) * options.mSoundRate / options.mFramesPerSecond))
            return Fail(error, "the tone does not encode");
    }
    if (!Encode(out, out.mpVideo, out.mpVideoStream, nullptr) ||
        (out.mpSound && !Encode(out, out.mpSound, out.mpSoundStream, nullptr)))
        return Fail(error, "the last frames do not encode");
    if (av_write_trailer(out.mpFormat) < 0)
        return Fail(error, "the Matroska trailer cannot be written");
    uint8_t* data = nullptr;
    // Closing hands over the bytes and frees pb. The flag and pointer are reset so that Output
    // does not close it again.
    const int size = avio_close_dyn_buf(out.mpFormat->pb, &data);
    out.mbOpenBuffer = false;
    out.mpFormat->pb = nullptr;
    if (data && size > 0)
        bytes.assign(data, data + size);
    av_free(data);
    return !bytes.empty() || Fail(error, "nothing was written");
}

bool MovieMaker::MakeFile(const Options& options, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!Make(options, bytes, error))
        return false;
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return Fail(error, "the file cannot be created");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close counts too, because buffered
    // bytes may be written just then. The rename runs after both succeed, so a failed write leaves
    // an existing movie at the path alone.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail(error, "the file cannot be written");
    }
    return true;
}
