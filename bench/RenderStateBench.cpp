// Applying render-state blocks: the same block again (three compares, no
// device call) beside a raw compare of three words, one changed field (one
// device call) and a block after a reset (every state), on the recording
// device with its trace off.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "TimeRecordingReporter.h"

namespace {

using Block = Z6RenderStateBlock;

// The device of one benchmark, lent to RenderDevice for its lifetime.
class DeviceScope {
public:
    explicit DeviceScope(bool trace)
    {
        mDevice->GetTrace().SetEnabled(trace);
        RenderDevice::LendDevice(mDevice.Get());
        Block::InitFieldTable();
    }
    ~DeviceScope()
    {
        RenderDevice::LendDevice(nullptr);
        RenderDevice::InvalidateRenderStateCache();
    }
    RecordingDevice& Device() { return *mDevice; }

private:
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create();
};

void BM_RawThreeWordCompare(benchmark::State& state)
{
    Block block = Block::MakeDefault();
    Block cache = block;
    for (auto _ : state) {
        benchmark::DoNotOptimize(block);
        benchmark::DoNotOptimize(cache);
        bool same =
            block.mData[0] == cache.mData[0] && block.mData[1] == cache.mData[1] && block.mData[2] == cache.mData[2];
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_RawThreeWordCompare);

// With the trace on: a call would show in it.
void BM_SetRenderStateBlockUnchanged(benchmark::State& state)
{
    DeviceScope scope(true);
    Block block = RenderDevice::State().mDefaultRenderStateBlock;
    RenderDevice::SetRenderStateBlock(block);
    scope.Device().GetTrace().Clear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(block);
        RenderDevice::SetRenderStateBlock(block);
    }
    state.counters["device calls"] = double(scope.Device().GetTrace().GetCalls().size());
}
BENCHMARK(BM_SetRenderStateBlockUnchanged);

void BM_SetRenderStateBlockOneFieldChanged(benchmark::State& state)
{
    DeviceScope scope(false);
    Block blocks[2] = {RenderDevice::State().mDefaultRenderStateBlock, RenderDevice::State().mDefaultRenderStateBlock};
    blocks[1].SetRenderState(Block::eRSZWrite, 1);
    int i = 0;
    for (auto _ : state) {
        RenderDevice::SetRenderStateBlock(blocks[i]);
        i ^= 1;
    }
}
BENCHMARK(BM_SetRenderStateBlockOneFieldChanged);

void BM_SetRenderStateBlockAfterReset(benchmark::State& state)
{
    DeviceScope scope(false);
    Block block = RenderDevice::State().mDefaultRenderStateBlock;
    for (auto _ : state) {
        RenderDevice::InvalidateRenderStateCache();
        RenderDevice::SetRenderStateBlock(block);
    }
}
BENCHMARK(BM_SetRenderStateBlockAfterReset);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.Ratio("BM_SetRenderStateBlockUnchanged", "BM_RawThreeWordCompare");
    if (ratio >= 0)
        std::printf("unchanged block / raw 3-word compare: %.2f\n", ratio);
    benchmark::Shutdown();
    return 0;
}
