// The node tree's hot path: invalidate the root of a bone chain, then read
// every world transform, beside a plain array composing the same transforms;
// and a second invalidation in the same frame, which stops at the root.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "scene/nodes/Node.h"
#include "TimeRecordingReporter.h"

namespace {

Transform BoneLocal(int i)
{
    return Transform(Quaternion(Vector3(0.3f, 1.0f, 0.2f).Normalized(), 0.01f * static_cast<float>(i + 1)),
                     Vector3(0.0f, 0.1f, 0.02f));
}

std::vector<Ptr<Node>> MakeChain(int length)
{
    std::vector<Ptr<Node>> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(Node::Create());
        const Transform local = BoneLocal(i);
        chain.back()->SetLocalRotation(local.mRot);
        chain.back()->SetLocalPosition(local.mTrans);
        if (i > 0)
            chain.back()->AttachToParent(chain[static_cast<size_t>(i - 1)].get(), false);
    }
    return chain;
}

void SetPerNode(benchmark::State& state, int nodes)
{
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(state.iterations() * nodes),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Root invalidated, then each bone read from the root down (the order a
// skeleton is posed in).
void BM_ChainInvalidateAndRead(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    std::vector<Ptr<Node>> chain = MakeChain(length);
    for (auto _ : state) {
        chain[0]->Invalidate();
        for (const Ptr<Node>& node : chain)
            benchmark::DoNotOptimize(&node->GetWorldTransform());
    }
    SetPerNode(state, length);
}
BENCHMARK(BM_ChainInvalidateAndRead)->Arg(100);

// The same with the leaf read first: one walk up the whole chain.
void BM_ChainInvalidateAndReadLeafFirst(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    std::vector<Ptr<Node>> chain = MakeChain(length);
    for (auto _ : state) {
        chain[0]->Invalidate();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            benchmark::DoNotOptimize(&(*it)->GetWorldTransform());
    }
    SetPerNode(state, length);
}
BENCHMARK(BM_ChainInvalidateAndReadLeafFirst)->Arg(100);

// The floor: the same compositions over a plain array, no flags, no links.
void BM_ChainComposeArray(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    std::vector<Transform> local, world(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        local.push_back(BoneLocal(i));
    for (auto _ : state) {
        world[0] = local[0];
        for (size_t i = 1; i < local.size(); ++i) {
            const Transform& p = world[i - 1];
            world[i].mRot = p.mRot * local[i].mRot;
            Vector3 offset;
            Quaternion::RotateVector(offset, local[i].mTrans, p.mRot);
            world[i].mTrans = p.mTrans + offset;
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    SetPerNode(state, length);
}
BENCHMARK(BM_ChainComposeArray)->Arg(100);

// A second invalidation of an already invalid root: one check, whatever the
// chain's length.
void BM_SecondInvalidation(benchmark::State& state)
{
    std::vector<Ptr<Node>> chain = MakeChain(static_cast<int>(state.range(0)));
    Node* root = chain[0].get();
    root->Invalidate();
    for (auto _ : state) {
        benchmark::DoNotOptimize(root);
        root->Invalidate();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SecondInvalidation)->Arg(100)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_ChainInvalidateAndRead/100", "BM_ChainInvalidateAndReadLeafFirst/100"}) {
        const double ratio = reporter.Ratio(name, "BM_ChainComposeArray/100");
        if (ratio >= 0)
            std::printf("%s / plain array: %.2f\n", name, ratio);
    }
    const double second = reporter.Ratio("BM_SecondInvalidation/1000", "BM_SecondInvalidation/100");
    if (second >= 0)
        std::printf("second invalidation, 1000-bone / 100-bone chain: %.2f\n", second);
    benchmark::Shutdown();
    return 0;
}
