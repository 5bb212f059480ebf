/*
 * Reads a Matroska movie with FFmpeg through the engine's own file object, opens decoders and
 * turns decoded sound into 16-bit samples. The demuxer pulls bytes through two static callbacks,
 * which find the input object in their opaque pointer and share its read position. The input
 * object and the file must therefore stay in place while the container is open. The resampler is
 * set up from the first frame given to GetRoom, so that call comes before Convert.
 */
#include "Platform/video/MovieFFmpeg.h"

#include <cstdio>

namespace {

constexpr int kIoBufferSize = 32768;

bool AcceptedVideo(AVCodecID id)
{
    return id == AV_CODEC_ID_FFV1 || id == AV_CODEC_ID_VP9;
}

} // namespace

bool MovieFFmpegCodec::Open(const AVCodecParameters* parameters, std::string& error)
{
    Close();
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    // A missing decoder leaves the context null, so it shares the error path below with a failed
    // allocation.
    mpContext = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!mpContext || avcodec_parameters_to_context(mpContext, parameters) < 0) {
        error = "no decoder for the stream";
        Close();
        return false;
    }
    // One core: the frame loop decodes, nothing runs beside it.
    mpContext->thread_count = 1;
    if (avcodec_open2(mpContext, codec, nullptr) < 0) {
        error = "the stream's decoder does not open";
        Close();
        return false;
    }
    return true;
}

int MovieFFmpegInput::ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* input = static_cast<MovieFFmpegInput*>(opaque);
    const int count = input->mpFile->Read(buffer, size);
    if (count < 0)
        return AVERROR(EIO);
    // FFmpeg wants its own end code here; MovieFile says 0 at the end.
    if (count == 0)
        return AVERROR_EOF;
    input->mPosition += count;
    return count;
}

int64_t MovieFFmpegInput::SeekPacket(void* opaque, int64_t offset, int whence)
{
    auto* input = static_cast<MovieFFmpegInput*>(opaque);
    const int64_t size = input->mpFile->GetSize();
    // A size query must not move the position, so it is answered before any seek.
    if (whence & AVSEEK_SIZE)
        return size;
    int64_t target = offset;
    // AVSEEK_FORCE is a modifier bit and is masked off. With SEEK_END, offset -10 in a 100-byte
    // file gives 90.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target += input->mPosition; break;
    case SEEK_END: target += size; break;
    default: return AVERROR(EINVAL);
    }
    if (!input->mpFile->Seek(target))
        return AVERROR(EIO);
    // Updated after a successful seek, so a refused one leaves SEEK_CUR counting from the real
    // position.
    input->mPosition = target;
    return target;
}

bool MovieFFmpegInput::Open(MovieFile& file, std::string& error)
{
    Close();
    // Our own lines say why a movie fails; FFmpeg's would go to stderr.
    av_log_set_level(AV_LOG_FATAL);
    mpFile = &file;
    mPosition = 0;
    if (!file.Seek(0)) {
        error = "the file cannot be read";
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    mpIo = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &SeekPacket) : nullptr;
    if (!mpIo) {
        // Until the I/O context exists the buffer belongs to this function; Close could not find
        // it.
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    mpFormat = avformat_alloc_context();
    if (!mpFormat) {
        error = "out of memory";
        Close();
        return false;
    }
    mpFormat->pb = mpIo;
    // Keeps avformat_close_input from closing mpIo, which Close frees itself.
    mpFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only our container: a file of any other kind fails here.
    const AVInputFormat* matroska = av_find_input_format("matroska");
    if (avformat_open_input(&mpFormat, "", matroska, nullptr) < 0) {
        // A failed open frees the context.
        mpFormat = nullptr;
        error = "not a Matroska file";
        Close();
        return false;
    }
    if (avformat_find_stream_info(mpFormat, nullptr) < 0) {
        error = "the streams cannot be read";
        Close();
        return false;
    }
    for (unsigned i = 0; i < mpFormat->nb_streams; ++i) {
        const AVCodecParameters* parameters = mpFormat->streams[i]->codecpar;
        // A second video or sound stream fails its index test and ends in the refusal below.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && AcceptedVideo(parameters->codec_id) && mVideoIndex < 0)
            mVideoIndex = int(i);
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->codec_id == AV_CODEC_ID_FLAC &&
                 mSoundIndex < 0)
            mSoundIndex = int(i);
        else {
            error = std::string("a stream of another kind (") + avcodec_get_name(parameters->codec_id) + ")";
            Close();
            return false;
        }
    }
    if (mVideoIndex < 0) {
        error = "no video stream";
        Close();
        return false;
    }
    return true;
}

void MovieFFmpegInput::Close()
{
    // The container goes first because it still refers to mpIo. FFmpeg may have replaced the I/O
    // buffer, so it is freed through the context, not through the pointer from Open.
    avformat_close_input(&mpFormat);
    if (mpIo) {
        av_freep(&mpIo->buffer);
        avio_context_free(&mpIo);
    }
    mVideoIndex = -1;
    mSoundIndex = -1;
}

int MovieFFmpegResampler::GetRoom(const AVFrame* frame, int channels, int rate)
{
    // The context is built once. Later frames must match the first in format, layout and rate.
    if (!mpContext) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        const int made =
            swr_alloc_set_opts2(&mpContext, &layout, AV_SAMPLE_FMT_S16, rate, &const_cast<AVFrame*>(frame)->ch_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (made < 0 || swr_init(mpContext) < 0) {
            swr_free(&mpContext);
            return 0;
        }
    }
    // An upper bound that includes samples the resampler still holds back.
    const int room = swr_get_out_samples(mpContext, frame->nb_samples);
    return room > 0 ? room : 0;
}

int MovieFFmpegResampler::Convert(const AVFrame* frame, uint8_t* out, int room)
{
    if (!mpContext)
        return -1;
    return swr_convert(mpContext, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
}
