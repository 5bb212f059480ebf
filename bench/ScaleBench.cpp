// Content scale: how a scene change, an idle frame, a property-set lookup and
// the script update grow with the content. The sample game's engine runs
// headless (its module files give the agents their selectable and trigger
// modules); scenes of 10, 100, 1 000 and 10 000 agents, one in ten a
// trigger, are made in code, opened, left idle and closed. Then lookups
// through chains, wide parent lists and diamonds of shared sets, and the
// script update over sleeping threads. After the table each measure is
// printed as its growth per decade (about 10 is linear), and with 10 000
// sleeping threads the longest time any frame spent in the collector.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/memory/Heap.h"
#include "lauxlib.h"
#include "lua.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "SampleGameHome.h"
#include "scene/agents/Agent.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/SelectableGrid.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kCounts[] = {10, 100, 1000, 10000};

// ---- the engine ------------------------------------------------------------

bool StartEngine(const std::string& home)
{
    if (home.empty() || !GameEngine::Initialize(nullptr))
        return false;
    // No boot script: the first frame builds the script state, nothing more.
    GameEngine::Loop();
    return ScriptManager::GetState() != nullptr;
}

long PeakResidentKiB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

// ---- scenes ----------------------------------------------------------------

// The set every walker (or every trigger) of the scenes inherits: its box
// and its module files. Made once, in the cache, shared by all.
Handle<PropertySet> Kind(bool trigger)
{
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    set->AddParent(Handle<PropertySet>(String("module_selectable.prop")), false);
    if (trigger) {
        set->AddParent(Handle<PropertySet>(String("module_trigger.prop")), false);
        set->SetKeyValue(Symbol("Extents Min"), Vector3(-1.0f, 0.0f, -1.0f), true);
        set->SetKeyValue(Symbol("Extents Max"), Vector3(1.0f, 2.0f, 1.0f), true);
        set->SetKeyValue(Symbol("Trigger Entered Callback"), String("ScaleEntered"), true);
        set->SetKeyValue(Symbol("Trigger Exited Callback"), String("ScaleExited"), true);
    } else {
        set->SetKeyValue(Symbol("Extents Min"), Vector3(-0.5f, -0.5f, -0.5f), true);
        set->SetKeyValue(Symbol("Extents Max"), Vector3(0.5f, 0.5f, 0.5f), true);
    }
    return set->GetHandle();
}

// A loaded scene of n agent records on a square grid 3 units apart (the
// ground grows with the crowd), every tenth a trigger, all others plain
// selectables; the agent after each trigger stands inside it. Each call
// makes a new scene: its sets stay in the cache.
Scene* MakeScene(int n)
{
    static int serial = 0;
    const std::string name = "Scale" + std::to_string(n) + "_" + std::to_string(serial++) + ".scene";
    auto* scene = static_cast<Scene*>(GetMetaClassDescription<Scene>()->New());
    scene->SetName(String(name.c_str()));
    GameEngine::GetEngine()->mObjCache.AddObject<Scene>(String(name.c_str()), scene);
    static const Handle<PropertySet> selectable = Kind(false);
    static const Handle<PropertySet> trigger = Kind(true);
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        const int place = i % 10 == 1 ? i - 1 : i;
        const Vector3 at(float(place % side) * 3.0f + (place == i ? 0.0f : 0.3f), 0.0f, float(place / side) * 3.0f);
        scene->AddAgentInfo(String(("Agent" + std::to_string(i)).c_str()), i % 10 == 0 ? trigger : selectable, at,
                            Quaternion(), false);
    }
    return scene;
}

// What the frame does for a scene that opens: the scene made live, its
// agents set up, their key callbacks run.
void Open(Scene& scene)
{
    scene.Initialize();
    Agent::SetupPendingAgents();
    PropertySet::UpdateAllPendingCallbacks();
}

void Close(Scene& scene)
{
    scene.Shutdown();
    PropertySet::UpdateAllPendingCallbacks();
}

void SceneOpen(benchmark::State& state, int n)
{
    double heapBytes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = MakeScene(n);
        const int64_t before = Heap::GetAllocatedBytes();
        state.ResumeTiming();
        Open(*scene);
        state.PauseTiming();
        heapBytes += double(Heap::GetAllocatedBytes() - before);
        Close(*scene);
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapBytes / double(state.iterations()) / (1024.0 * 1024.0);
    state.counters["peak_RSS_MB"] = double(PeakResidentKiB()) / 1024.0;
}

void SceneClose(benchmark::State& state, int n)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = MakeScene(n);
        Open(*scene);
        state.ResumeTiming();
        Close(*scene);
    }
}

// One engine frame. The frame clock counts whole milliseconds and a frame
// whose delta is 0 skips its updates, so a millisecond passes (untimed)
// before each one.
void TimedFrame(benchmark::State& state)
{
    state.PauseTiming();
    const timespec pause{0, 1100000};
    nanosleep(&pause, nullptr);
    state.ResumeTiming();
    GameEngine::Loop();
}

// The whole engine frame with the scene open and nothing moving.
void IdleFrame(benchmark::State& state, int n)
{
    Scene* scene = MakeScene(n);
    Open(*scene);
    GameEngine::Loop();
    for (auto _ : state)
        TimedFrame(state);
    state.counters["triggers"] = double(Trigger::GetList().GetCount());
    Close(*scene);
}

// The triggers' share of it.
void TriggerFrame(benchmark::State& state, int n)
{
    Scene* scene = MakeScene(n);
    Open(*scene);
    Trigger::UpdateAll();
    for (auto _ : state)
        Trigger::UpdateAll();
    int inside = 0;
    for (Trigger* t = Trigger::GetList().GetHead(); t; t = Trigger::List::Next(t))
        inside += t->GetAgentsInside().GetSize();
    state.counters["inside"] = double(inside);
    state.counters["in_grid"] = SelectableGrid::For(scene) ? SelectableGrid::For(scene)->GetCount() : 0;
    Close(*scene);
}

// The reference: the same tests as the walk made them before the grid, every
// trigger against every selectable of its scene (the scene is idle, so the
// tests change nothing and call nothing).
void TriggerFrameEveryPair(benchmark::State& state, int n)
{
    Scene* scene = MakeScene(n);
    Open(*scene);
    Trigger::UpdateAll();
    std::vector<std::pair<Trigger*, Selectable*>> triggers;
    for (Trigger* t = Trigger::GetList().GetHead(); t; t = Trigger::List::Next(t))
        for (Selectable* s = Selectable::GetList().GetHead(); s; s = Selectable::List::Next(s))
            if (s->GetAgent() == t->mpAgent.get())
                triggers.emplace_back(t, s);
    for (auto _ : state) {
        for (auto [trigger, own] : triggers)
            for (Selectable* other = Selectable::GetList().GetHead(); other; other = Selectable::List::Next(other))
                if (other != own && other->GetAgent() && other->GetAgent()->GetScene() == scene)
                    trigger->TestSelectable(own, other);
    }
    Close(*scene);
}

// ---- property-set lookups ---------------------------------------------------

// Sets made in code, in the cache, linked child to parent.
struct SetGraph {
    std::vector<PropertySet*> mSets;

    PropertySet* Add()
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        set->SetKeyValue(Symbol(("own" + std::to_string(mSets.size())).c_str()), 1.0f, true);
        mSets.push_back(set);
        return set;
    }
    static void Link(PropertySet* child, PropertySet* parent) { child->AddParent(parent->GetHandle(), false); }

    ~SetGraph()
    {
        for (auto it = mSets.rbegin(); it != mSets.rend(); ++it)
            (*it)->Clear();
        for (PropertySet* set : mSets)
            GetMetaClassDescription<PropertySet>()->Delete(set);
    }
};

// A key no set holds: every ancestor is searched.
void LookupMiss(benchmark::State& state, PropertySet& from)
{
    const Symbol missing("no such key");
    float value = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(from.GetKeyValue<float>(missing, value, 1));
}

void LookupDepth(benchmark::State& state, int depth)
{
    SetGraph graph;
    PropertySet* child = graph.Add();
    for (int i = 0; i < depth; ++i) {
        PropertySet* parent = graph.Add();
        SetGraph::Link(child, parent);
        child = parent;
    }
    LookupMiss(state, *graph.mSets.front());
}

void LookupWidth(benchmark::State& state, int width)
{
    SetGraph graph;
    PropertySet* child = graph.Add();
    for (int i = 0; i < width; ++i)
        SetGraph::Link(child, graph.Add());
    LookupMiss(state, *child);
}

// Levels of diamonds: each level's set has two parents, both of which have
// the next level's set as their one parent.
void LookupDiamond(benchmark::State& state, int levels)
{
    SetGraph graph;
    PropertySet* bottom = graph.Add();
    PropertySet* at = bottom;
    for (int i = 0; i < levels; ++i) {
        PropertySet* left = graph.Add();
        PropertySet* right = graph.Add();
        PropertySet* top = graph.Add();
        SetGraph::Link(at, left);
        SetGraph::Link(at, right);
        SetGraph::Link(left, top);
        SetGraph::Link(right, top);
        at = top;
    }
    LookupMiss(state, *bottom);
}

// ---- script threads ---------------------------------------------------------

bool RunLua(const std::string& text)
{
    lua_State* L = ScriptManager::GetState();
    const int top = lua_gettop(L);
    const bool ok = luaL_dostring(L, text.c_str()) == 0;
    lua_settop(L, top);
    return ok;
}

// n more threads asleep for the whole run, each holding a little state.
bool StartSleepers(int n)
{
    return RunLua("ScaleSleepers = ScaleSleepers or {} local first = #ScaleSleepers + 1 for i = first, first + " +
                  std::to_string(n - 1) +
                  " do ScaleSleepers[i] = ThreadStart(function() local mine = {i, tostring(i)} Sleep(1000000) "
                  "return mine end) end");
}

void StopSleepers()
{
    RunLua("for _, t in ipairs(ScaleSleepers or {}) do ThreadKill(t) end ScaleSleepers = nil");
    for (int i = 0; i < 3; ++i)
        GameEngine::Loop();
    ScriptManager::CollectGarbage(1);
}

// The engine frame with n sleeping threads and no scene.
void ThreadsFrame(benchmark::State& state, int n)
{
    if (!StartSleepers(n)) {
        state.SkipWithError("the threads did not start");
        return;
    }
    GameEngine::Loop();
    for (auto _ : state)
        TimedFrame(state);
    state.counters["threads"] = double(ScriptObject::GetThreadsList().GetCount());
    StopSleepers();
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One whole collection cycle stepped alone, outside any frame: how many
// steps, and the longest ones. The longest is the end of the marking, which
// visits every live thread again in one step.
void ReportCycleSteps()
{
    lua_State* L = ScriptManager::GetState();
    // Finish the cycle under way, so the one timed starts at its beginning.
    for (int i = 0; i < 10000000 && lua_gc(L, LUA_GCSTEP, 1) == 0; ++i) {
    }
    std::vector<double> steps;
    const double cpuStart = ThreadCpuSeconds();
    for (bool done = false; !done && steps.size() < 10000000;) {
        const double before = ThreadCpuSeconds();
        done = lua_gc(L, LUA_GCSTEP, 1) == 1;
        steps.push_back(ThreadCpuSeconds() - before);
    }
    const double total = ThreadCpuSeconds() - cpuStart;
    std::sort(steps.rbegin(), steps.rend());
    auto at = [&](size_t i) { return i < steps.size() ? steps[i] * 1e3 : 0.0; };
    std::printf("  one cycle stepped alone: %zu steps, %.3f ms CPU; longest steps %.3f, %.3f, %.3f ms\n", steps.size(),
                total * 1e3, at(0), at(1), at(2));
}

// With 10 000 sleepers, three seconds of frames with the real clock: what
// each frame spent in the partial collection, as the engine counts it (the
// time-stamp counter). On a shared machine a frame can lose the processor in
// the middle of a step; such a frame is told apart by its own CPU time.
void ReportCollectionBudget()
{
    if (!StartSleepers(10000)) {
        std::printf("collection budget: the threads did not start\n");
        return;
    }
    std::vector<double> spent;
    // The whole frame's CPU time bounds its collection's from above, and
    // counts nothing of the time the thread waited for the processor.
    std::vector<double> spentOnTheProcessor;
    double longestFrame = 0.0;
    int over = 0;
    int overOnTheProcessor = 0;
    const double start = Seconds(CLOCK_MONOTONIC);
    while (Seconds(CLOCK_MONOTONIC) - start < 3.0) {
        const double cpuBefore = ThreadCpuSeconds();
        const double wallBefore = Seconds(CLOCK_MONOTONIC);
        GameEngine::Loop();
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        const double wall = Seconds(CLOCK_MONOTONIC) - wallBefore;
        longestFrame = std::max(longestFrame, wall);
        const double collected = ScriptManager::GetFrameCollectionSeconds();
        if (collected <= 0.0)
            continue;
        spent.push_back(collected);
        spentOnTheProcessor.push_back(cpu);
        if (collected > ScriptManager::kFrameCollectBudget) {
            ++over;
            // Off the processor for less than the excess: the collector itself overran.
            if (wall - cpu < collected - ScriptManager::kFrameCollectBudget)
                ++overOnTheProcessor;
        }
    }
    std::sort(spent.begin(), spent.end());
    std::sort(spentOnTheProcessor.begin(), spentOnTheProcessor.end());
    auto quantile = [](const std::vector<double>& sorted, double q) {
        return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1))] * 1e3;
    };
    auto at = [&](double q) { return quantile(spent, q); };
    std::printf("\n10 000 sleeping threads, 3 s of frames: memory low: %s, Lua in the main heap %.1f MB\n",
                ScriptManager::IsLuaMemoryLow() ? "yes" : "no",
                double(ScriptManager::Runtime().mLuaInMainHeap) / (1024.0 * 1024.0));
    std::printf("  %zu frames collected; per frame: median %.3f ms, 99%% %.3f ms, longest %.3f ms (budget %.3f ms)\n",
                spent.size(), at(0.5), at(0.99), at(1.0), ScriptManager::kFrameCollectBudget * 1e3);
    std::printf("  the same frames whole, on the processor's clock: median %.3f ms, 99%% %.3f ms, longest %.3f ms\n",
                quantile(spentOnTheProcessor, 0.5), quantile(spentOnTheProcessor, 0.99),
                quantile(spentOnTheProcessor, 1.0));
    std::printf("  over the budget: %d frames, %d of them while on the processor; longest whole frame %.3f ms\n", over,
                overOnTheProcessor, longestFrame * 1e3);
    ReportCycleSteps();
    // The end of the marking grows with the live threads, whatever the
    // step size: at twice as many it alone may not fit the frame's budget.
    if (StartSleepers(10000)) {
        std::printf("20 000 sleeping threads:\n");
        ReportCycleSteps();
    }
    StopSleepers();
}

// ---- the run ------------------------------------------------------------------

struct Measure {
    const char* mName;
    void (*mRun)(benchmark::State&, int);
    std::vector<int> mSizes;
    // Iterations per size (0: let the library choose).
    int (*mIterations)(int);
};

int FewFor(int n)
{
    return std::max(2, 20000 / std::max(n, 1) / 4);
}

const Measure kMeasures[] = {
    {"scene open", &SceneOpen, {10, 100, 1000, 10000}, &FewFor},
    {"scene close", &SceneClose, {10, 100, 1000, 10000}, &FewFor},
    {"idle frame", &IdleFrame, {10, 100, 1000, 10000}, nullptr},
    {"trigger frame", &TriggerFrame, {10, 100, 1000, 10000}, nullptr},
    {"trigger frame, every pair (before)", &TriggerFrameEveryPair, {10, 100, 1000, 10000}, &FewFor},
    {"lookup miss by depth", &LookupDepth, {10, 100, 1000}, nullptr},
    {"lookup miss by width", &LookupWidth, {10, 100, 1000, 10000}, nullptr},
    {"lookup miss by diamond levels", &LookupDiamond, {2, 4, 8, 16}, nullptr},
    {"script frame by sleeping threads", &ThreadsFrame, {10, 100, 1000, 10000}, nullptr},
};

std::string NameOf(const Measure& m, int size)
{
    return std::string(m.mName) + "/" + std::to_string(size);
}

// The time recorded for a run, whatever suffix the library gave its name.
double TimeOf(const TimeRecordingReporter& reporter, const std::string& name)
{
    for (const auto& [run, time] : reporter.Times())
        if (run == name || run.rfind(name + "/", 0) == 0)
            return time;
    return -1.0;
}

void PrintGrowth(const TimeRecordingReporter& reporter)
{
    std::printf("\nGrowth (time at each size over the time at the size before; about 10 per decade is linear):\n");
    for (const Measure& m : kMeasures) {
        std::printf("  %-34s", m.mName);
        for (size_t i = 1; i < m.mSizes.size(); ++i) {
            const double now = TimeOf(reporter, NameOf(m, m.mSizes[i]));
            const double before = TimeOf(reporter, NameOf(m, m.mSizes[i - 1]));
            const double ratio = now >= 0 && before > 0 ? now / before : -1.0;
            if (ratio >= 0)
                std::printf("  %d->%d: %6.2f", m.mSizes[i - 1], m.mSizes[i], ratio);
        }
        std::printf("\n");
    }
    for (int n : kCounts) {
        const double grid = TimeOf(reporter, NameOf(kMeasures[3], n));
        const double everyPair = TimeOf(reporter, NameOf(kMeasures[4], n));
        if (grid > 0 && everyPair >= 0)
            std::printf("triggers at %d agents: every pair tested takes %.1f times the grid's frame\n", n,
                        everyPair / grid);
    }
    const double idle = TimeOf(reporter, NameOf(kMeasures[2], 10000));
    if (idle >= 0)
        std::printf("idle frame at 10 000 agents (1 000 triggers): %.3f ms CPU (aim: at most 5 ms)\n", idle / 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    const SampleGameHome<> sampleGame("velmora-scale-bench");
    if (!StartEngine(sampleGame.GetFolder())) {
        std::fprintf(stderr, "ScaleBench: the engine did not start\n");
        GameEngine::Shutdown();
        return 1;
    }
    for (const Measure& m : kMeasures) {
        for (int size : m.mSizes) {
            auto* b = benchmark::RegisterBenchmark(NameOf(m, size).c_str(),
                                                   [run = m.mRun, size](benchmark::State& s) { run(s, size); });
            b->Unit(benchmark::kMicrosecond);
            if (m.mIterations)
                b->Iterations(m.mIterations(size));
        }
    }
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGrowth(reporter);
    ReportCollectionBudget();
    benchmark::Shutdown();
    GameEngine::Shutdown();
    return 0;
}
