// A 1280 x 720, 30 fps movie made by the movie maker: the engine's decoder
// writing each frame into plane memory, and into the locked plane textures
// of the OpenGL device (llvmpipe without a GPU) with their upload at unlock,
// as the movie player shows a frame, beside FFmpeg's own decode of the same
// file with nothing copied. One core each for the decoders (they run
// single-threaded). A frame must take well under 33 ms; the ratios show what
// the decoder and the upload add to FFmpeg.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/video/MovieDecoder.h"
#include "Platform/video/MovieFFmpeg.h"
#include "Platform/video/MovieMaker.h"

namespace {

constexpr int kFrames = 30;

const std::vector<uint8_t>& Movie()
{
    static const std::vector<uint8_t> sBytes = [] {
        MovieMaker::Options options;
        options.mWidth = 1280;
        options.mHeight = 720;
        options.mFrames = kFrames;
        options.mToneHz = 440;
        std::vector<uint8_t> bytes;
        std::string error;
        MovieMaker::Make(options, bytes, error);
        return bytes;
    }();
    return sBytes;
}

// The movie opened and running; false (the benchmark skipped) when it fails.
bool OpenPlaying(benchmark::State& state, MovieFileMemory& file, MovieDecoder& decoder)
{
    if (!decoder.Open(file)) {
        state.SkipWithError(decoder.GetError().c_str());
        return false;
    }
    decoder.Pause(false);
    return true;
}

void BM_MovieDecoderIntoPlanes(benchmark::State& state)
{
    MovieFileMemory file(Movie());
    MovieDecoder decoder;
    if (!OpenPlaying(state, file, decoder))
        return;
    const MovieDecoder::Info& info = decoder.GetInfo();
    std::vector<uint8_t> planes[MoviePlanes::ePlaneCount];
    MoviePlanes target;
    for (int i = 0; i < MoviePlanes::eA; ++i) {
        planes[i].resize(size_t(info.PlaneWidth(i)) * size_t(info.PlaneHeight(i)));
        target.mPlanes[i] = {planes[i].data(), info.PlaneWidth(i)};
    }
    for (auto _ : state) {
        if (!decoder.DoFrame(target))
            state.SkipWithError("a frame did not decode");
        decoder.NextFrame();
        benchmark::DoNotOptimize(planes[0].data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovieDecoderIntoPlanes)->Unit(benchmark::kMillisecond);

// Decode and upload: each frame into the locked L8 plane textures the movie
// player makes (managed, one level), uploaded when they are unlocked.
void BM_MovieDecoderIntoGLTextures(benchmark::State& state)
{
    std::string error;
    GfxRef<GLDevice> device = GLDevice::CreateHeadless(64, 64, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    MovieFileMemory file(Movie());
    MovieDecoder decoder;
    if (!OpenPlaying(state, file, decoder))
        return;
    const MovieDecoder::Info& info = decoder.GetInfo();
    GfxRef<GfxTexture> textures[MoviePlanes::eA];
    for (int i = 0; i < MoviePlanes::eA; ++i) {
        if (GfxFailed(device->CreateTexture(uint32_t(info.PlaneWidth(i)), uint32_t(info.PlaneHeight(i)), 1, 0,
                                            eFormatL8, ePoolManaged, textures[i].ReleaseAndGetAddressOf()))) {
            state.SkipWithError("a plane texture was not made");
            return;
        }
    }
    for (auto _ : state) {
        MoviePlanes target;
        for (int i = 0; i < MoviePlanes::eA; ++i) {
            GfxLockedRect locked;
            if (GfxFailed(textures[i]->LockRect(0, locked, nullptr, 0))) {
                state.SkipWithError("a plane texture did not lock");
                return;
            }
            target.mPlanes[i] = {static_cast<uint8_t*>(locked.mpBits), locked.mPitch};
        }
        if (!decoder.DoFrame(target))
            state.SkipWithError("a frame did not decode");
        for (int i = 0; i < MoviePlanes::eA; ++i)
            textures[i]->UnlockRect(0);
        decoder.NextFrame();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(device->GetRendererName());
}
BENCHMARK(BM_MovieDecoderIntoGLTextures)->Unit(benchmark::kMillisecond);

// FFmpeg alone: demux and decode every frame of the file, frames dropped.
void BM_FFmpegDecodeReference(benchmark::State& state)
{
    MovieFileMemory file(Movie());
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovieFFmpegInput input;
        MovieFFmpegCodec codec;
        std::string error;
        if (!input.Open(file, error) || !codec.Open(input.GetVideoStream()->codecpar, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        MovieFFmpegPacket packet;
        MovieFFmpegFrame frame;
        state.ResumeTiming();
        while (av_read_frame(input.Get(), packet.Get()) >= 0) {
            if (packet.Get()->stream_index == input.GetVideoIndex() &&
                avcodec_send_packet(codec.Get(), packet.Get()) >= 0)
                while (avcodec_receive_frame(codec.Get(), frame.Get()) == 0)
                    ++frames;
            av_packet_unref(packet.Get());
        }
    }
    // Items are frames: compare items per second with the decoder's.
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FFmpegDecodeReference)->Unit(benchmark::kMillisecond);

} // namespace
