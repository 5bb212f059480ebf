// Loading a 2048 x 2048 DXT5 texture file with its full chain: the whole read
// (members, image section, upload into the recording device) beside reading
// the file's bytes and copying the levels into a device texture, and the same
// file with its top level skipped. The file is in memory before each timed
// load, as a file read would leave it; the counter "uploadMB" is what reached
// the device per load.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/FormatHelpers.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"
#include "TimeRecordingReporter.h"

namespace {

// Holds the recording device, the source image and the serialized file that the benchmarks share.
// mDevice has a member initializer, so it exists before the constructor body lends it, and it
// outlives the local texture made there.
struct Fixture {
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create(16, 16);
    Image mImage;
    std::vector<uint8_t> mFile;

    Fixture()
    {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eMeta>();
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
        mImage.Allocate(eFormatDXT5, 2048, 2048, 0);
        std::vector<uint8_t> dds;
        DdsFile::Write(mImage, dds);
        Z6Texture texture;
        texture.CreateFromDdsImage(dds.data(), dds.size());
        // Set before the write, so that the object being serialized carries it; LoadTexture reads
        // this one file at both qualities.
        texture.mFlags.Set(Z6Texture::eFlagMaySkipLevels);
        MetaStreamMemory stream;
        // The same call writes here and reads in LoadTexture; the stream passed in decides which.
        Z6Texture::MetaOperation_Serialize(&texture, GetMetaClassDescription<Z6Texture>(), nullptr, &stream);
        mFile = stream.GetBytes();
    }
};

Fixture& Get()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so the set-up
    // is in nobody's time.
    static Fixture fixture;
    return fixture;
}

void BM_TextureFileReadPlusUpload(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        // Stands for the file read. The levels below are copied from mImage, not from these bytes.
        std::vector<uint8_t> bytes(f.mFile);
        benchmark::DoNotOptimize(bytes.data());
        GfxRef<GfxTexture> texture;
        f.mDevice->CreateTexture(2048, 2048, f.mImage.GetLevelCount(), 0, eFormatDXT5, ePoolManaged,
                                 texture.ReleaseAndGetAddressOf());
        for (uint32_t level = 0; level < f.mImage.GetLevelCount(); ++level) {
            GfxLockedRect rect;
            texture->LockRect(level, rect, nullptr, 0);
            // One copy takes the whole level, which relies on the locked rows being packed as
            // tightly as the image's.
            std::memcpy(rect.mpBits, f.mImage.GetLevel(level).mpData, f.mImage.GetLevelSize(level));
            texture->UnlockRect(level);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.mFile.size()));
}
BENCHMARK(BM_TextureFileReadPlusUpload)->Unit(benchmark::kMillisecond);

// The bytes of every level of the texture's device texture.
double UploadedBytes(Z6Texture& texture)
{
    GfxTexture* device = texture.GetD3DTexture();
    uint64_t total = 0;
    // With no device texture the loop is skipped and the total is 0. DXT5 takes 16 bytes per 4 x 4
    // block, so the 2048 level adds 512 * 512 * 16 = 4194304 bytes, or 4 MB; the full chain comes
    // to about 5.33 MB, and to about 1.33 MB without its top level.
    for (uint32_t level = 0; device && level < device->GetLevelCount(); ++level) {
        GfxSurfaceDesc desc;
        device->GetLevelDesc(level, desc);
        uint64_t bytes = 0;
        GetSurfaceSize(desc.mWidth, desc.mHeight, desc.mFormat, &bytes, nullptr, nullptr);
        total += bytes;
    }
    return double(total);
}

void LoadTexture(benchmark::State& state, int quality)
{
    Fixture& f = Get();
    RenderDevice::SetTextureQuality(quality);
    double uploaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets an unread stream and an empty texture, made while the clock is stopped so
        // that only the load is timed.
        auto stream = std::make_unique<MetaStreamMemory>(f.mFile.data(), f.mFile.size());
        auto texture = std::make_unique<Z6Texture>();
        state.ResumeTiming();
        Z6Texture::MetaOperation_Serialize(texture.get(), GetMetaClassDescription<Z6Texture>(), nullptr, stream.get());
        benchmark::DoNotOptimize(texture->GetD3DTexture());
        state.PauseTiming();
        // Overwritten on each pass, so the counter shows the last load. Counting and freeing are
        // also kept out of the time.
        uploaded = UploadedBytes(*texture);
        texture.reset();
        stream.reset();
        state.ResumeTiming();
    }
    // The quality is not part of the texture and outlasts this run; left at 1, it would carry over
    // into the next benchmark.
    RenderDevice::SetTextureQuality(0);
    state.counters["uploadMB"] = uploaded / (1024.0 * 1024.0);
    // Counts the whole file at either quality, so with the top level skipped the rate is still per
    // byte of file, not per byte uploaded.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.mFile.size()));
}

void BM_TextureLoad(benchmark::State& state)
{
    LoadTexture(state, 0);
}
BENCHMARK(BM_TextureLoad)->Unit(benchmark::kMillisecond);

void BM_TextureLoadTopLevelSkipped(benchmark::State& state)
{
    LoadTexture(state, 1);
}
BENCHMARK(BM_TextureLoadTopLevelSkipped)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.Ratio("BM_TextureLoad", "BM_TextureFileReadPlusUpload");
    // The full load is on top: 6 ms against 3 ms gives 2.00, so a value above 1 means skipping
    // saves time.
    const double skipped = reporter.Ratio("BM_TextureLoad", "BM_TextureLoadTopLevelSkipped");
    // Ratio is negative when either benchmark did not run, as under a command-line filter, and the
    // line is then left out.
    if (load >= 0)
        std::printf("load / (file read + upload): %.2f\n", load);
    if (skipped >= 0)
        std::printf("full load / load with the top level skipped: %.2f\n", skipped);
    benchmark::Shutdown();
    return 0;
}
