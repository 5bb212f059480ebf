// The image layer's decode, conversion, scaling and DDS loading in MB/s of the
// texels they write, each beside memcpy of the same bytes; the time ratios to
// memcpy are printed after the table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/Image.h"
#include "Platform/image/ImageFromDds.h"
#include "Platform/image/MipGeneration.h"
#include "Platform/image/SurfaceLoad.h"
#include "TimeRecordingReporter.h"

namespace {

// Times image layer calls on synthetic pictures. Picture() draws one pattern and converts it to
// the format a benchmark needs, before its timed loop starts; the loop then repeats a single call
// into an image that is reused. Each benchmark counts the bytes of its result, while main divides
// times by that of Memcpy, which copies 1024 x 1024 x 4 bytes, or 4 MB.
constexpr uint32_t kSide = 1024;

// A picture with some detail, so the block coder has work to do.
Image Picture(SurfaceFormat format, uint32_t side, uint32_t levels = 1)
{
    // The pattern is drawn in A8R8G8B8 whatever format is asked for, and FillMipLevels converts it
    // below.
    Image argb;
    argb.Allocate(eFormatA8R8G8B8, side, side, 1);
    SurfaceView level = argb.GetLevel(0);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // Rows start mPitch bytes apart, so the row offset comes from the pitch and not from
            // the width.
            uint8_t* t = level.mpData + y * level.mPitch + x * 4;
            // The casts keep the low eight bits, so the pattern wraps: at x = 300, y = 5 the four
            // bytes are 41, 137, 93 and 180.
            t[0] = uint8_t(x ^ y);
            t[1] = uint8_t(x * 3 + y);
            t[2] = uint8_t((x * y) >> 4);
            // Alpha drops by one every four texels, from 255 at the left edge to 0 at x = 1020 for
            // the 1024 side.
            t[3] = uint8_t(255 - (x >> 2));
        }
    }
    Image image;
    image.Allocate(format, side, side, levels);
    // Starting at level 0 makes this call convert the top level as well as fill any smaller ones.
    FillMipLevels(image, 0, argb.GetLevel(0));
    return image;
}

void Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kSide) * kSide * 4;
    // Filling both buffers here touches their memory before the timing starts.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so it can't drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

// Converts a 1024 x 1024 surface of `from` into A8R8G8B8 (or `to`).
void Convert(benchmark::State& state, SurfaceFormat from, SurfaceFormat to)
{
    const Image source = Picture(from, kSide);
    Image target;
    target.Allocate(to, kSide, kSide, 1);
    for (auto _ : state) {
        // Both surfaces have the same size and no filter is set, so the time is that of the format
        // conversion.
        LoadSurface(target.GetLevel(0), nullptr, source.GetLevel(0), nullptr, eImageFilterNone);
        benchmark::ClobberMemory();
    }
    // Counts target bytes, which vary by format: 4 MB for A8R8G8B8, 2 MB for A8L8 and 1 MB for
    // DXT5.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.GetLevelSize(0)));
}
BENCHMARK_CAPTURE(Convert, DXT1ToA8R8G8B8, eFormatDXT1, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, DXT5ToA8R8G8B8, eFormatDXT5, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, X8R8G8B8ToA8R8G8B8, eFormatX8R8G8B8, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, A8B8G8R8ToA8R8G8B8, eFormatA8B8G8R8, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, R5G6B5ToA8R8G8B8, eFormatR5G6B5, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, V8U8ToA8R8G8B8, eFormatV8U8, eFormatA8R8G8B8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, A8R8G8B8ToA8L8, eFormatA8R8G8B8, eFormatA8L8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Convert, A8R8G8B8ToDXT5, eFormatA8R8G8B8, eFormatDXT5)->Unit(benchmark::kMillisecond);

// Loads a DDS file with its full chain through the loader, at its size and at
// half its size (the stored level 1 onward).
void LoadDds(benchmark::State& state, SurfaceFormat format, uint32_t shift)
{
    std::vector<uint8_t> file;
    // Zero levels asks for the full chain. The file is held in memory, so no disk access is timed.
    DdsFile::Write(Picture(format, kSide, 0), file);
    ImageRequest request;
    // A shift of 1 requests 512 x 512, the size of stored level 1.
    request.mWidth = kSide >> shift;
    request.mHeight = kSide >> shift;
    Image image;
    for (auto _ : state) {
        CreateImageFromDds(file.data(), file.size(), request, image, nullptr);
        benchmark::DoNotOptimize(image.GetBytes().data());
    }
    // Read after the loop, as the size of the loaded image, with its mips, is known only once a
    // load has run.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.GetBytes().size()));
}
BENCHMARK_CAPTURE(LoadDds, DXT5, eFormatDXT5, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadDds, DXT5HalfSize, eFormatDXT5, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadDds, A8R8G8B8, eFormatA8R8G8B8, 0)->Unit(benchmark::kMicrosecond);

// The mips of a 1024 x 1024 A8R8G8B8 image, each box-filtered from level 0.
void GenerateMips(benchmark::State& state)
{
    const Image source = Picture(eFormatA8R8G8B8, kSide);
    Image chain;
    chain.Allocate(eFormatA8R8G8B8, kSide, kSide, 0);
    for (auto _ : state) {
        // Begins at level 1 and reads from the separate source, so the chain's own level 0 is
        // neither read nor written.
        FillMipLevels(chain, 1, source.GetLevel(0));
        benchmark::ClobberMemory();
    }
    // Leaves out level 0, which isn't written: 5,592,404 bytes for the 11 levels less 4,194,304
    // gives 1,398,100.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chain.GetBytes().size() - chain.GetLevelSize(0)));
}
BENCHMARK(GenerateMips)->Unit(benchmark::kMillisecond);

} // namespace

// The pairs divide times, not rates. The A8R8G8B8 load produces a third more bytes than Memcpy, so
// equal speed would print about 1.33.
int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"Convert/DXT1ToA8R8G8B8", "Memcpy", "DXT1 decode / memcpy of the 4 MB it writes"},
            {"Convert/DXT5ToA8R8G8B8", "Memcpy", "DXT5 decode / memcpy"},
            {"Convert/X8R8G8B8ToA8R8G8B8", "Memcpy", "X8R8G8B8 to A8R8G8B8 / memcpy"},
            {"Convert/A8B8G8R8ToA8R8G8B8", "Memcpy", "A8B8G8R8 to A8R8G8B8 / memcpy"},
            {"Convert/R5G6B5ToA8R8G8B8", "Memcpy", "R5G6B5 to A8R8G8B8 / memcpy"},
            {"Convert/V8U8ToA8R8G8B8", "Memcpy", "V8U8 to A8R8G8B8 / memcpy"},
            {"LoadDds/A8R8G8B8", "Memcpy", "A8R8G8B8 DDS load (5.3 MB) / memcpy of 4 MB"},
        });
}
