// The node-graph dialogs' frame step as the manager takes it: for every
// running dialog the selection step over its waiting choices, then one
// executor update. Each dialog has offered ten choices (each with a rule, a
// time and an input condition, none ever met) and waits on a Wait node whose
// input is never set: 1, 10, 100, 1 000 and 10 000 dialogs. "script" gives each Wait
// node a script visibility condition as well. Counters: heap allocations
// per frame after warm-up (-1 in sanitizer builds). After the table: the
// step at each decade over the one below it (10 means linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchDlg.h"
#include "core/thread/Thread.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "script/ScriptManager.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kChoices = 10;
constexpr int kWarmUpFrames = 3;

void Install()
{
    static bool sDone = (Thread::RecordMainThread(), RegisterEngineTypes<EngineLibrary::eDlg>(), true);
    (void)sDone;
}

template <class T>
T* NewCondition()
{
    return static_cast<T*>(GetMetaClassDescription<T>()->New());
}

// CH (ten choices, each heading one Logic node, an action) -> W (waits on an input).
struct WaitingDialog : BenchDlg {
    explicit WaitingDialog(bool script)
    {
        Install();
        dlg_test::DlgGraphBuilder build(mDlg);
        build.Head<DlgFolderChild>(build.Folder("F", "main"), "FC", "CH");
        auto& choices = build.Node<DlgNodeChoices>("CH", "FC", true);
        auto& wait = build.Node<DlgNodeWait>("W", "CH");
        wait.AddCondition(NewCondition<DlgConditionInput>());
        if (script)
            wait.mVisCond.mScriptVisCond = "true";
        for (int c = 0; c < kChoices; ++c) {
            const std::string head = "c" + std::to_string(c);
            DlgChoice& choice = build.Head<DlgChoice>(choices.mChoices, head, head + "_t");
            choice.AddCondition(NewCondition<DlgConditionRule>());
            auto* never = NewCondition<DlgConditionTime>();
            never->mDurationClass = DlgConditionTime::eIndefinitely;
            choice.AddCondition(never);
            choice.AddCondition(NewCondition<DlgConditionInput>());
            build.Node<DlgNodeLogic>(head + "_t", head, true);
        }
        mpStart = &choices;
        Publish();
    }
    DlgNode* mpStart = nullptr;
};

// The manager's step: the selection step for every instance, then the
// instances.
void FrameStep(DlgExecutor& executor)
{
    for (const Ptr<DlgInstance>& instance : executor.GetRunning())
        DlgChoiceRegister::UpdateInstanceChoices(*instance);
    executor.Update();
}

void RunFrames(benchmark::State& state, bool script)
{
    if (script)
        ScriptManager::Initialize();
    const int dialogs = int(state.range(0));
    WaitingDialog dialog(script);
    DlgExecutor executor;
    executor.SetModeBits(3);
    for (int i = 0; i < dialogs; ++i)
        executor.RunDlg(dialog.NewRun(), dialog.mpStart->GetID(), true);
    for (int i = 0; i < kWarmUpFrames; ++i)
        FrameStep(executor);
    DlgChoiceRegister::ChoiceArray filed;
    if (executor.GetRunningCount() > 0)
        DlgChoiceRegister::CollectChoices(executor.GetRunning().front().get(), filed);
    if (executor.GetRunningCount() != dialogs || filed.GetSize() != kChoices)
        state.SkipWithError("the dialogs are not waiting with their choices");
    filed.Clear();
    const uint64_t before = gMallocs.load();
    for (auto _ : state)
        FrameStep(executor);
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = kCountsMallocs && frames > 0 ? double(gMallocs.load() - before) / frames : -1.0;
    executor.Clear();
}

void BM_DlgFrame(benchmark::State& state)
{
    RunFrames(state, false);
}

void BM_DlgFrameScript(benchmark::State& state)
{
    RunFrames(state, true);
}

} // namespace

BENCHMARK(BM_DlgFrame)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFrameScript)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string name : {"BM_DlgFrame", "BM_DlgFrameScript"}) {
        for (const char* decade : {"10", "100", "1000", "10000"}) {
            const std::string below = std::to_string(std::stoi(decade) / 10);
            const double ratio = reporter.Ratio(name + "/" + decade, name + "/" + below);
            if (ratio >= 0)
                std::printf("%s, %s dialogs / %s: %.2f\n", name.c_str(), decade, below.c_str(), ratio);
        }
    }
    benchmark::Shutdown();
    return 0;
}
