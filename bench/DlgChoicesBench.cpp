// Node-graph dialog choices. The offering update: a choices node with 10
// choices, each leading through a chain of 20 nodes (19 Text, then a Logic
// that acts), files its choices: per choice a reach preview and a
// presentation preview, each a sandboxed run of the chain. Then the frame's
// selection step over 1 to 1 000 waiting choices (each with an input that
// is never set and a time condition that never passes), one refresh per
// iteration: a flat ratio per decade means the step costs the same per
// waiting choice.
// After the table: the refresh at each decade over the one below it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchDlg.h"
#include "core/thread/Thread.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "Install/EngineInstall.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kChainLength = 20;

void Install()
{
    static bool sDone = (Thread::RecordMainThread(), RegisterEngineTypes<EngineLibrary::eDlg>(), true);
    (void)sDone;
}

// One choices node "CH" with `choices` choices, each heading a chain of
// `length` nodes ending in a Logic node.
struct ChoicesDialog : BenchDlg {
    ChoicesDialog(int choices, int length)
    {
        Install();
        dlg_test::DlgGraphBuilder build(mDlg);
        build.Head<DlgFolderChild>(build.Folder("F", "main"), "FC", "CH");
        auto& node = build.Node<DlgNodeChoices>("CH", "FC", true);
        for (int c = 0; c < choices; ++c) {
            const std::string head = "c" + std::to_string(c);
            DlgChoice& choice = build.Head<DlgChoice>(node.mChoices, head, head + "_0");
            choice.AddCondition(static_cast<DlgConditionInput*>(GetMetaClassDescription<DlgConditionInput>()->New()));
            auto* never = static_cast<DlgConditionTime*>(GetMetaClassDescription<DlgConditionTime>()->New());
            never->mDurationClass = DlgConditionTime::eIndefinitely;
            choice.AddCondition(never);
            for (int i = 0; i < length; ++i) {
                const std::string id = head + "_" + std::to_string(i);
                const std::string previous = i == 0 ? head : head + "_" + std::to_string(i - 1);
                if (i + 1 < length)
                    build.Node<DlgNodeText>(id, previous, i == 0);
                else
                    build.Node<DlgNodeLogic>(id, previous, i == 0);
            }
        }
        mpNode = &node;
        Publish();
    }
    DlgNodeChoices* mpNode = nullptr;
};

void BM_OfferingUpdate(benchmark::State& state)
{
    ChoicesDialog dialog(10, kChainLength);
    for (auto _ : state) {
        Ptr<DlgContext> run = dialog.NewRun();
        const Ptr<DlgNodeInstance> node = dialog.mpNode->CreateInstance(run, Handle<Dlg>());
        node->Update();
        DlgChoiceRegister::ChoiceArray filed;
        DlgChoiceRegister::CollectChoices(run.get(), filed);
        if (filed.GetSize() != 10)
            state.SkipWithError("the choices were not filed");
        filed.Clear();
        DlgChoiceRegister::ClearDialogChoices(run.get());
    }
}

void BM_RefreshWaiting(benchmark::State& state)
{
    const int waiting = int(state.range(0));
    ChoicesDialog dialog(waiting, 2);
    DlgExecutor executor;
    executor.SetModeBits(3);
    const int id = executor.RunDlg(dialog.NewRun(), dialog.mpNode->GetID(), true);
    const Ptr<DlgInstance> instance = executor.FindInstance(id);
    DlgChoiceRegister::ChoiceArray filed;
    DlgChoiceRegister::CollectChoices(instance.get(), filed);
    if (filed.GetSize() != waiting)
        state.SkipWithError("the choices were not filed");
    filed.Clear();
    for (auto _ : state)
        DlgChoiceRegister::UpdateInstanceChoices(*instance);
    executor.Clear();
}

} // namespace

BENCHMARK(BM_OfferingUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshWaiting)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* decade : {"10", "100", "1000"}) {
        const std::string below = std::to_string(std::stoi(decade) / 10);
        const double ratio = reporter.Ratio(std::string("BM_RefreshWaiting/") + decade, "BM_RefreshWaiting/" + below);
        if (ratio >= 0)
            std::printf("refresh of %s waiting / of %s: %.1f\n", decade, below.c_str(), ratio);
    }
    benchmark::Shutdown();
    return 0;
}
