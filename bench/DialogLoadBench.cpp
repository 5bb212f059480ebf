// Classic dialog resource load and save. A resource of 500 dialogs, 2 000
// branches, 4 000 items, 6 000 exchanges and 15 000 lines (each dialog four
// branches of two items; items of one or two exchanges; exchanges of two or
// three lines) is read from its stored form (members, counts, every record,
// the clean-up of what nothing lists, parent links, rule names) and written
// (the clean-up, then every record); beside each, the same bytes read or
// written through the same stream as one block.
// After the table: load over the bare read, save over the bare write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/thread/Thread.h"
#include "dialog/resource/DialogResource.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "TimeRecordingReporter.h"

namespace {

// These totals follow from the loops in MakeResource: 500 x 4 = 2 000 branches, x 2 = 4 000 items,
// x 1.5 = 6 000 exchanges, x 2.5 = 15 000 lines. Only the dialog count drives a loop; the others
// are what Whole checks against, so a change to the loops must be carried over here.
constexpr size_t kDialogs = 500, kBranches = 2000, kItems = 4000, kExchanges = 6000, kLines = 15000;

void Install()
{
    // The static's initialiser runs once however often this is called, and the comma operator
    // fixes the order: the main thread is recorded before the types are registered.
    static bool sDone = (Thread::RecordMainThread(), RegisterEngineTypes<EngineLibrary::eDialog>(), true);
    (void)sDone;
}

// Builds the tree from the top down. Each New call returns the id that goes into the parent's list
// and hands back the element through its pointer argument, to be filled in afterwards. One uid
// counter serves all kinds of element, so no two share a uid: they run from 1 to 27 500.
std::unique_ptr<DialogResource> MakeResource()
{
    Install();
    auto resource = std::make_unique<DialogResource>();
    uint32_t uid = 0;
    int exchanges = 0, lines = 0;
    for (size_t d = 0; d < kDialogs; ++d) {
        Ptr<DialogDialog> dialog;
        resource->mDialogs.Add(resource->NewDialog(&dialog));
        dialog->mName = String::Format("dialog %zu", d);
        dialog->mUID = ++uid;
        for (int b = 0; b < 4; ++b) {
            Ptr<DialogBranch> branch;
            dialog->mBranches.Add(resource->NewBranch(Ptr<DialogBranch>(), &branch));
            branch->mName = String::Format("branch %d", b);
            branch->mUID = ++uid;
            for (int i = 0; i < 2; ++i) {
                Ptr<DialogItem> item;
                branch->mItems.Add(resource->NewItem(Ptr<DialogItem>(), &item));
                item->mName = String::Format("item %d", i);
                item->mUID = ++uid;
                // 6 000 exchanges over 4 000 items: every second item has two.
                const int count = (resource->mResItems.size() % 2 == 0) ? 2 : 1;
                // The exchanges counter runs on across items, unlike e. The line count depends on
                // its parity, so exchange 0 gets three lines, exchange 1 two, exchange 2 three
                // again, whichever item they belong to.
                for (int e = 0; e < count; ++e, ++exchanges) {
                    Ptr<DialogExchange> exchange;
                    item->mExchanges.Add(resource->NewExchange(Ptr<DialogExchange>(), &exchange));
                    exchange->mUID = ++uid;
                    // 15 000 lines over 6 000 exchanges: every second has three.
                    const int lineCount = exchanges % 2 == 0 ? 3 : 2;
                    for (int l = 0; l < lineCount; ++l, ++lines) {
                        Ptr<DialogLine> line;
                        const int id = resource->NewLine(&line);
                        line->mUID = ++uid;
                        // The lines counter is not reset either, which gives every line its own
                        // language id, from 1 to 15 000.
                        line->mLangResProxy.mLangID = lines + 1;
                        exchange->mElems.Add({id, DialogExchange::ExchangeElem::eLine});
                    }
                }
            }
        }
    }
    return resource;
}

// A stream constructed without bytes is written to; the loads below pass the same operation a
// stream over existing bytes, and it reads. The stream decides the direction. The bytes are
// returned by value and so outlive the local stream.
std::vector<uint8_t> Save(DialogResource& resource)
{
    MetaStreamMemory out;
    PerformMetaOperation(&resource, GetMetaClassDescription<DialogResource>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &out);
    return out.GetBytes();
}

// Made on the first call; the resource is a temporary, and only its bytes are kept. All four
// benchmarks call this before their loop, which keeps the building untimed. It also gets the types
// registered, through MakeResource, before BM_Load and BM_Save ask for the class description.
const std::vector<uint8_t>& StoredForm()
{
    static const std::vector<uint8_t> sBytes = [] { return Save(*MakeResource()); }();
    return sBytes;
}

// Compares the number of elements of each kind, not their contents or links.
bool Whole(const DialogResource& resource)
{
    return resource.mResDialogs.size() == kDialogs && resource.mResBranches.size() == kBranches &&
           resource.mResItems.size() == kItems && resource.mResExchanges.size() == kExchanges &&
           resource.mResLines.size() == kLines;
}

void BM_Load(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    for (auto _ : state) {
        // The stream and the resource are both new in each iteration: reading uses up the stream,
        // and every load must start from an empty resource. Constructing and destroying them is
        // therefore part of the load time.
        MetaStreamMemory in(bytes.data(), bytes.size());
        DialogResource resource;
        PerformMetaOperation(&resource, GetMetaClassDescription<DialogResource>(), nullptr, eMetaOpSerialize,
                             &MetaOperation_Serialize, &in);
        if (in.HasFailed() || !Whole(resource))
            state.SkipWithError("the resource did not load whole");
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_ReadBytesOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    // Allocated once outside the loop, so the baseline does not pay for a new buffer on each read.
    std::vector<uint8_t> into(bytes.size());
    for (auto _ : state) {
        MetaStreamMemory in(bytes.data(), bytes.size());
        in.ReadData(into.data(), int(into.size()));
        benchmark::DoNotOptimize(into.data());
    }
}

void BM_Save(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    MetaStreamMemory in(bytes.data(), bytes.size());
    // Loaded once and then saved again in every iteration, so the load is not timed.
    DialogResource resource;
    PerformMetaOperation(&resource, GetMetaClassDescription<DialogResource>(), nullptr, eMetaOpSerialize,
                         &MetaOperation_Serialize, &in);
    for (auto _ : state) {
        // Saving what was loaded must give as many bytes as were read, on the first pass and on
        // every later one. Only the size is compared, not the bytes themselves.
        if (Save(resource).size() != bytes.size())
            state.SkipWithError("the save did not give the same size");
    }
}

void BM_WriteBytesOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredForm();
    for (auto _ : state) {
        // A new stream per iteration, as in Save, so that both sides of the ratio start from an
        // empty output.
        MetaStreamMemory out;
        out.WriteData(bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(out.GetBytes().data());
    }
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytesOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    // Must come before the ratios, which are taken from the times the reporter gathers during this
    // run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both names are those of the registered functions. As in the save ratio below, a negative
    // result prints nothing.
    const double load = reporter.Ratio("BM_Load", "BM_ReadBytesOnly");
    if (load >= 0)
        std::printf("\nload / bare read of the same bytes: %.1f\n", load);
    const double save = reporter.Ratio("BM_Save", "BM_WriteBytesOnly");
    if (save >= 0)
        std::printf("save / bare write of the same bytes: %.1f\n", save);
    benchmark::Shutdown();
    return 0;
}
