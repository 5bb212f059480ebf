// The frame driver's CPU cost: a frame of one scene with after effects on
// (every render instance filed, sorted and drawn through the ten passes, the
// after-effect queue built and run) on the recording device with its trace
// off, beside the floor of the same instances filed, sorted and drawn once
// per layer into the back buffer. Counters per frame: instance draws (one
// device draw call each), device calls of every kind (counted on one traced
// frame), and general-heap allocations after warm-up. The argument is the
// back buffer's height (16:9): the recording device fills the pixels a clear
// covers, which at 720 lines costs more than everything else in the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "FrameBenchScene.h"
#include "MallocCounter.h"
#include "render/device/RenderDevice.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/instances/Z6RenderInst.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/Scene.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kObjects = 500;
// Per object: opaque pre-Z, lit opaque, decal and blended instances.
constexpr int kLayers[] = {0, 3, 9, 14};
constexpr int kLayerCount = int(sizeof kLayers / sizeof kLayers[0]);
constexpr int kEffects = 8;

uint64_t gInstanceDraws = 0;

// One pass, one device draw per instance.
class BenchEffect : public Z6Effect {
public:
    explicit BenchEffect(int type) : Z6Effect(type, 0) {}
    int PassCount() override { return 1; }
    int GetPassCount() override { return 1; }
    bool IsValid() override { return true; }
    void BeginPass(int) override {}
    void RenderInstance(const Z6RenderInst&, int) override
    {
        ++gInstanceDraws;
        RenderDevice::DrawPrimitive(ePrimitiveTriangleList, 0, 2);
    }
    void EndPass() override {}
    void End() override {}
};

std::vector<std::unique_ptr<BenchEffect>>& Effects()
{
    static std::vector<std::unique_ptr<BenchEffect>> sEffects = [] {
        std::vector<std::unique_ptr<BenchEffect>> effects;
        for (int i = 0; i < kEffects; ++i)
            effects.push_back(std::make_unique<BenchEffect>(i));
        return effects;
    }();
    return sEffects;
}

void FileInstances(RenderList& list, uint32_t layerMask, int object)
{
    LinearHeap& heap = GameEngine::GetFrameHeap();
    for (int layer : kLayers) {
        if (!(layerMask & (1u << layer)))
            continue;
        Z6RenderInst* instance = heap.New<Z6RenderInst>();
        if (!instance)
            return;
        instance->mpEffect = Effects()[size_t(object % kEffects)].get();
        instance->SetSortKey(3, object % kEffects, object, float(object % 97), false);
        list.AddInstance(layer, instance);
    }
}

// An object that files one instance per layer the frame collects.
class BenchObject : public RenderObjectInterface {
public:
    BenchObject(Scene* scene, int index) : RenderObjectInterface(scene), mIndex(index) {}
    void SubmitToRenderLists(const RenderSubmitContext& context) override
    {
        if (context.mpRenderList)
            FileInstances(*context.mpRenderList, context.mLayerMask, mIndex);
    }

private:
    int mIndex;
};

// The shared frame scene with its objects.
struct FrameWorld : FrameBenchScene {
    explicit FrameWorld(int height) : FrameBenchScene(height)
    {
        for (int i = 0; i < kObjects; ++i)
            mObjects.push_back(std::make_unique<BenchObject>(mpScene.get(), i));
    }
    ~FrameWorld() { mObjects.clear(); }

    std::vector<std::unique_ptr<BenchObject>> mObjects;
};

void BM_FrameDriverAfterEffects(benchmark::State& state)
{
    FrameWorld world(int(state.range(0)));
    for (int i = 0; i < 20; ++i)
        world.Frame();
    const double calls = double(world.CountDeviceCalls());

    const uint64_t draws = gInstanceDraws;
    const uint64_t before = gMallocs.load();
    for (auto _ : state)
        world.Frame();
    // Read before the counters below allocate their entries.
    const uint64_t allocs = gMallocs.load() - before;
    const double frames = double(state.iterations());
    state.counters["draws"] = double(gInstanceDraws - draws) / frames;
    state.counters["calls"] = calls;
    state.counters["allocs"] = kCountsMallocs ? double(allocs) / frames : -1.0;
    state.SetItemsProcessed(state.iterations() * kObjects * kLayerCount);
}
BENCHMARK(BM_FrameDriverAfterEffects)->Arg(90)->Arg(720)->Unit(benchmark::kMicrosecond);

// The floor: the same instances filed, sorted and drawn once per layer into
// the back buffer, no passes, slots or after effects.
void BM_FileSortDrawOnce(benchmark::State& state)
{
    FrameWorld world(int(state.range(0)));
    RenderList list;
    uint32_t mask = 0;
    for (int layer : kLayers)
        mask |= 1u << layer;
    const uint64_t draws = gInstanceDraws;
    for (auto _ : state) {
        RenderDevice::BeginScene();
        for (int i = 0; i < kObjects; ++i)
            FileInstances(list, mask, i);
        list.SortLayers(mask);
        {
            Z6RenderBucket bucket(nullptr, false, nullptr);
            bucket.AddRenderList(list);
            for (int layer : kLayers)
                bucket.EnableLayer(layer);
            bucket.Render(true);
        }
        RenderDevice::EndScene();
        list.Clear();
        GameEngine::GetFrameHeap().Reset();
    }
    state.counters["draws"] = double(gInstanceDraws - draws) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kObjects * kLayerCount);
}
BENCHMARK(BM_FileSortDrawOnce)->Arg(90)->Arg(720)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {{"BM_FrameDriverAfterEffects/90", "BM_FileSortDrawOnce/90", "frame driver / file, sort, draw once (160 x 90)"},
         {"BM_FrameDriverAfterEffects/720", "BM_FileSortDrawOnce/720",
          "frame driver / file, sort, draw once (1280 x 720)"}});
}
