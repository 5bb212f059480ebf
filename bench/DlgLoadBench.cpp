// Node-graph dialog loads and id lookups. A dialog of 5 000 nodes in 200
// chains (one folder whose 200 entries each head a chain of 25 Text and
// Script nodes) is read from its stored form (the members, the folder, every
// node through its class, the three tables built); beside it the same bytes
// read through the same stream as one block. Then FindByID probes, each
// iteration one probe of a node id, at 500 and at 5 000 nodes (chains of
// 25 alike, ids in scattered order): flat means the probe does not grow with
// the dialog.
// After the table: the load over the bare read, and the probe at 5 000 over
// the probe at 500.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/thread/Thread.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "TimeRecordingReporter.h"

namespace {

// Every chain has this length: 200 chains at 5 000 nodes.
constexpr int kChainLength = 25;

void Install()
{
    static bool sDone = (Thread::RecordMainThread(), RegisterEngineTypes<EngineLibrary::eDlg>(), true);
    (void)sDone;
}

std::string NodeName(int chain, int index)
{
    return "n" + std::to_string(chain) + "_" + std::to_string(index);
}

// A dialog of `nodes` nodes (a multiple of the chain length).
std::unique_ptr<Dlg> MakeDialog(int nodes)
{
    Install();
    auto dlg = std::make_unique<Dlg>();
    dlg_test::DlgGraphBuilder builder(*dlg);
    DlgFolder& folder = builder.Folder("F", "chains");
    const int length = kChainLength;
    for (int chain = 0; chain < nodes / kChainLength; ++chain) {
        const std::string head = "c" + std::to_string(chain);
        builder.Head<DlgFolderChild>(folder, head, NodeName(chain, 0));
        for (int i = 0; i < length; ++i) {
            const std::string previous = i == 0 ? head : NodeName(chain, i - 1);
            if (i % 2 == 0)
                builder.Node<DlgNodeText>(NodeName(chain, i), previous, i == 0);
            else
                builder.Node<DlgNodeScript>(NodeName(chain, i), previous, i == 0);
        }
    }
    dlg->RebuildParentTable();
    return dlg;
}

const std::vector<uint8_t>& StoredForm()
{
    static const std::vector<uint8_t> sBytes = [] {
        std::unique_ptr<Dlg> dlg = MakeDialog(5000);
        MetaStreamMemory out;
        PerformMetaOperation(dlg.get(), GetMetaClassDescription<Dlg>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &out);
        return out.GetBytes();
    }();
    return sBytes;
}

void BM_Load(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    for (auto _ : state) {
        MetaStreamMemory in(bytes.data(), bytes.size());
        Dlg dlg;
        PerformMetaOperation(&dlg, GetMetaClassDescription<Dlg>(), nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                             &in);
        if (in.HasFailed() || dlg.GetNumNodes() != 5000)
            state.SkipWithError("the dialog did not load");
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_ReadBytesOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    std::vector<uint8_t> into(bytes.size());
    for (auto _ : state) {
        MetaStreamMemory in(bytes.data(), bytes.size());
        in.ReadData(into.data(), int(into.size()));
        benchmark::DoNotOptimize(into.data());
    }
}

void BM_FindByID(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    std::unique_ptr<Dlg> dlg = MakeDialog(nodes);
    std::vector<DlgObjID> ids;
    for (int i = 0; i < nodes; ++i)
        ids.push_back(dlg->GetNodeAt(int((int64_t(i) * 7919) % nodes))->GetID());
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dlg->FindByID(ids[next]));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByID)->Arg(500)->Arg(5000);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.Ratio("BM_Load", "BM_ReadBytesOnly");
    if (load >= 0)
        std::printf("\nload / bare read of the same bytes: %.1f\n", load);
    const double probe = reporter.Ratio("BM_FindByID/5000", "BM_FindByID/500");
    if (probe >= 0)
        std::printf("FindByID at 5 000 / at 500 nodes: %.2f\n", probe);
    benchmark::Shutdown();
    return 0;
}
