// The frame's input dispatch: 1, 10, 100 and 1000 queued events over 10
// active mappers of 50 mappings each, every event matching one mapping of
// each mapper; once with native callbacks only, once with a Lua function per
// match. "per_event" is the time of one event (its ten calls included);
// "mallocs_per_frame" counts the allocations of one frame after warm-up. Each
// Lua call runs as a script thread; a frame ends, as the engine's does, with
// the script update reaping the threads that finished.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "MallocCounter.h"
#include "media/input/InputMapper.h"
#include "script/ScriptManager.h"

namespace {

constexpr int kMappers = 10;
constexpr int kMappings = 50;
constexpr int kWarmUpFrames = 20;

int gNativeCalls = 0;

void Count(const InputMapper::RawEvent&, void*)
{
    ++gNativeCalls;
}

void RunDispatch(benchmark::State& state, bool lua)
{
    const int events = int(state.range(0));
    ScriptManager::Initialize();
    luaL_dostring(ScriptManager::GetState(), "calls = 0\nfunction OnInput(e) calls = calls + 1 end");
    std::vector<std::unique_ptr<InputMapper>> mappers;
    for (int m = 0; m < kMappers; ++m) {
        auto mapper = std::make_unique<InputMapper>();
        for (int i = 0; i < kMappings; ++i) {
            if (lua) {
                InputMapper::EventMapping mapping;
                mapping.mInputCode = i + 1;
                mapping.mScriptFunction = "OnInput";
                mapper->AddMapping(mapping);
            } else {
                mapper->AddNativeMapping(i + 1, 0, {&Count, nullptr});
            }
        }
        mapper->SetActive(true);
        mappers.push_back(std::move(mapper));
    }
    InputMapper::SetInputEnabled(true);
    auto frame = [events] {
        for (int e = 0; e < events; ++e)
            InputMapper::QueueRawEvent(e % kMappings + 1, 0, 0.5f, 0.5f, nullptr, -1);
        InputMapper::DispatchEvents();
        ScriptManager::ReapDeadThreads();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    const uint64_t mallocsBefore = gMallocs.load();
    for (auto _ : state)
        frame();
    const double frames = double(state.iterations());
    state.counters["mallocs_per_frame"] =
        kCountsMallocs ? double(gMallocs.load() - mallocsBefore) / (frames > 0 ? frames : 1.0) : -1.0;
    state.counters["per_event"] =
        benchmark::Counter(double(events), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    InputMapper::DeactivateAll();
    InputMapper::SetInputEnabled(false);
    mappers.clear();
    ScriptManager::Shutdown();
}

void BM_DispatchNative(benchmark::State& state)
{
    RunDispatch(state, false);
}
BENCHMARK(BM_DispatchNative)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DispatchLua(benchmark::State& state)
{
    RunDispatch(state, true);
}
BENCHMARK(BM_DispatchLua)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
