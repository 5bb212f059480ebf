// 6 000 distinct 256 x 256 texture files (A8R8G8B8 with their mip chains,
// 342 KB each on disk), each loaded through the resource cache and drawn in a
// frame of its own, on the OpenGL device (llvmpipe when no GPU; the recording
// device when no OpenGL context can be made). The cache keeps its budget by
// unloading what earlier frames drew. Counters: the budget, the most the
// cache counted in use (tracked heap plus the textures' device copies), the
// process's resident memory before and at its peak, and as the reference of
// the same run, what the 6 000 textures would take if nothing were let go
// (the first 64 textures' share, in the cache's count and in resident
// memory, times 6 000 / 64).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/memory/HeapMeasure.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/ProcessMemory.h"
#include "render/device/RenderDevice.h"
#include "render/resources/Z6RenderResource.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kTextures = 6000;
constexpr uint32_t kSide = 256;

// The cache reads the textures' device copies as video memory.
struct TextureVram : ResourceRenderSeam {
    int64_t GetVideoMemoryInUse() override { return Z6RenderResource::GetVramTotal(); }
};

double ResidentMB()
{
    return double(GetResidentBytes()) / (1024.0 * 1024.0);
}

std::string Name(int i)
{
    return "bench_wall" + std::to_string(i) + ".d3dtx";
}

// One texture file and as many links to it as there are names: 6 000 files
// to the cache, one on the disk.
void WriteTextures(const std::string& folder, const String& engineFolder)
{
    Z6Texture texture;
    texture.Create(kSide, kSide, true, true);
    MetaStream::WriteObjectFile(engineFolder + Name(0).c_str(), &texture, GetMetaClassDescription<Z6Texture>());
    for (int i = 1; i < kTextures; ++i)
        std::filesystem::create_symlink(folder + "/" + Name(0), folder + "/" + Name(i));
}

void NextFrame(ObjCacheMgr& cache)
{
    ObjCacheMgr::AdvanceFrame();
    ObjCacheMgr::AdvanceRenderEpoch();
    cache.Update();
}

void BM_TexturesShownOnceEach(benchmark::State& state)
{
    Thread::RecordMainThread();
    RegisterEngineTypes<EngineLibrary::eMeta>();
    // Texture files are enciphered meta streams: the project's test key.
    if (!std::getenv("VELMORA_KEY_FILE"))
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    GfxRef<GLDevice> glDevice = GLDevice::CreateHeadless(64, 64);
    GfxRef<RecordingDevice> recording;
    if (!glDevice) {
        recording = RecordingDevice::Create(64, 64);
        recording->GetTrace().SetEnabled(false);
    }
    RenderDevice::LendDevice(glDevice ? static_cast<GfxDevice*>(glDevice.Get()) : recording.Get());
    TextureVram vram;
    ScopedSeam<ResourceRenderSeam> render(&vram);

    const std::string folder =
        std::filesystem::temp_directory_path() / ("velmora-texture-budget-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const String engineFolder = PosixFileSystem::ToEngineFolder(folder);
    // The first textures, before the budget is near, give one texture's cost.
    constexpr int kSample = 64;
    double peakInUse = 0, peakResident = 0, baseline = 0, sampleInUse = 0, sampleResident = 0;
    int refused = 0;
    for (auto _ : state) {
        FileSysBase fileSys;
        DirectoryPosix directory;
        directory.Init(engineFolder, false, 0);
        fileSys.AddDirectory(&directory, false);
        fileSys.SetLocation(FileSysBase::eGameDataLocation, &directory);
        WriteTextures(folder, engineFolder);
        {
            ObjCacheMgr cache;
            baseline = ResidentMB();
            const double baseInUse = double(ObjCacheMgr::GetHeapInUse()) / (1024.0 * 1024.0);
            for (int i = 0; i < kTextures; ++i) {
                Handle<Z6Texture> texture(String(Name(i).c_str()));
                if (texture.GetObject())
                    texture.GetHandleObjectInfo()->MarkDrawnThisFrame();
                else
                    ++refused;
                if (i == kSample - 1) {
                    sampleInUse = double(ObjCacheMgr::GetHeapInUse()) / (1024.0 * 1024.0) - baseInUse;
                    sampleResident = ResidentMB() - baseline;
                }
                peakInUse = std::max(peakInUse, double(ObjCacheMgr::GetHeapInUse()) / (1024.0 * 1024.0));
                if (i % 16 == 0)
                    peakResident = std::max(peakResident, ResidentMB());
                texture.Clear();
                NextFrame(cache);
            }
            cache.FlushCache();
        }
        fileSys.RemoveDirectory(&directory);
    }
    RenderDevice::LendDevice(nullptr);
    std::filesystem::remove_all(folder);

    state.counters["openGL"] = glDevice ? 1 : 0;
    state.counters["budgetMB"] = double(HeapMeasure::Get().GetBudget()) / (1024.0 * 1024.0);
    state.counters["peakInUseMB"] = peakInUse;
    state.counters["baselineRssMB"] = baseline;
    state.counters["peakRssMB"] = peakResident;
    state.counters["rssGrowthMB"] = peakResident - baseline;
    state.counters["unmanagedInUseMB"] = sampleInUse / kSample * kTextures;
    state.counters["unmanagedRssMB"] = sampleResident / kSample * kTextures;
    state.counters["refused"] = refused;
}
BENCHMARK(BM_TexturesShownOnceEach)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
