#pragma once

// FFmpeg's objects held by their owners: what the movie reader and writer
// share. Inside the video library only.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>

#include "Platform/video/MovieFile.h"

class MovieFFmpegFrame {
public:
    MovieFFmpegFrame() : mpFrame(av_frame_alloc()) {}
    ~MovieFFmpegFrame() { av_frame_free(&mpFrame); }
    MovieFFmpegFrame(const MovieFFmpegFrame&) = delete;
    MovieFFmpegFrame& operator=(const MovieFFmpegFrame&) = delete;
    AVFrame* Get() const { return mpFrame; }

private:
    AVFrame* mpFrame;
};

class MovieFFmpegPacket {
public:
    MovieFFmpegPacket() : mpPacket(av_packet_alloc()) {}
    ~MovieFFmpegPacket() { av_packet_free(&mpPacket); }
    MovieFFmpegPacket(const MovieFFmpegPacket&) = delete;
    MovieFFmpegPacket& operator=(const MovieFFmpegPacket&) = delete;
    AVPacket* Get() const { return mpPacket; }

private:
    AVPacket* mpPacket;
};

// A decoder of one stream, on one thread.
class MovieFFmpegCodec {
public:
    MovieFFmpegCodec() = default;
    ~MovieFFmpegCodec() { Close(); }
    MovieFFmpegCodec(const MovieFFmpegCodec&) = delete;
    MovieFFmpegCodec& operator=(const MovieFFmpegCodec&) = delete;
    bool Open(const AVCodecParameters* parameters, std::string& error);
    void Close() { avcodec_free_context(&mpContext); }
    AVCodecContext* Get() const { return mpContext; }

private:
    AVCodecContext* mpContext = nullptr;
};

// A movie read through our own file: the container must be Matroska with
// exactly one video stream (FFV1 or VP9) and at most one sound stream (FLAC).
class MovieFFmpegInput {
public:
    MovieFFmpegInput() = default;
    ~MovieFFmpegInput() { Close(); }
    MovieFFmpegInput(const MovieFFmpegInput&) = delete;
    MovieFFmpegInput& operator=(const MovieFFmpegInput&) = delete;
    // From the file's start. False, closed, with the reason in `error`.
    bool Open(MovieFile& file, std::string& error);
    void Close();
    AVFormatContext* Get() const { return mpFormat; }
    MovieFile& GetFile() const { return *mpFile; }
    int GetVideoIndex() const { return mVideoIndex; }
    int GetSoundIndex() const { return mSoundIndex; }
    const AVStream* GetVideoStream() const { return mpFormat->streams[mVideoIndex]; }
    const AVStream* GetSoundStream() const { return mSoundIndex < 0 ? nullptr : mpFormat->streams[mSoundIndex]; }

private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekPacket(void* opaque, int64_t offset, int whence);

    MovieFile* mpFile = nullptr;
    int64_t mPosition = 0;
    AVIOContext* mpIo = nullptr;
    AVFormatContext* mpFormat = nullptr;
    int mVideoIndex = -1;
    int mSoundIndex = -1;
};

// Decoded sound into interleaved 16-bit samples at the sound's own rate, one
// or two channels.
class MovieFFmpegResampler {
public:
    MovieFFmpegResampler() = default;
    ~MovieFFmpegResampler() { swr_free(&mpContext); }
    MovieFFmpegResampler(const MovieFFmpegResampler&) = delete;
    MovieFFmpegResampler& operator=(const MovieFFmpegResampler&) = delete;
    // Samples per channel that converting `frame` may give; 0 when it cannot
    // be converted.
    int GetRoom(const AVFrame* frame, int channels, int rate);
    // Samples per channel written, negative on failure.
    int Convert(const AVFrame* frame, uint8_t* out, int room);

private:
    SwrContext* mpContext = nullptr;
};
