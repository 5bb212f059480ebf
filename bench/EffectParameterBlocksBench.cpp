// Effect parameter blocks for 10 000 instances: hashing them, the effect
// skipping blocks equal to the last applied, and applying them, beside a
// copy of the same matrices as the reference. Counts allocations per run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/Matrix4.h"
#include "MallocCounter.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/effect/Z6HlslEffect_D3D.h"
#include "render/effects/parameters/ShaderParameterGroups.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/parameters/Z6EffectParameters.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/tests/effects/PasslessEffect.h"

namespace {

// MakeMatrices lays the instances out in rows of 100, so this count gives a grid of 100 by 100. It
// is also the divisor behind ns_per_instance, so each timed loop has to visit exactly this many
// blocks per iteration.
constexpr int kInstances = 10000;

// Takes every write as used and folds it into a sum, so nothing is optimised away.
class SummingEffect : public PasslessEffect {
public:
    bool SetFloat(int, float value) override { return Add(&value, 1); }
    bool SetVector(int, const float* xyzw) override { return Add(xyzw, 4); }
    // The count is in vectors of four floats, so a count of 3 reads 12 floats; SetMatrixArray
    // likewise reads 16 floats per matrix.
    bool SetVectorArray(int, int count, const float* xyzw) override { return Add(xyzw, count * 4); }
    bool SetMatrix(int, const float* m16) override { return Add(m16, 16); }
    bool SetMatrixArray(int, int count, const float* m16) override { return Add(m16, count * 16); }
    // Never reset between iterations; the loops hand it to DoNotOptimize so that the writes
    // feeding it have a visible result. Its value means nothing in itself.
    float mSum = 0.0f;

private:
    // Reads every float handed over, so the apply timings include this summing.
    // BM_CopyWorldMatrices goes through the same code, which keeps the figures comparable.
    bool Add(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            mSum += values[i];
        return true;
    }
};

// Instance 250, for example, stands at (50, 2, 1) with angle 0.25. The quaternion has unit length
// for any angle, as sin² + cos² = 1.
std::vector<Z6EffectMatricesInterface> MakeMatrices()
{
    std::vector<Z6EffectMatricesInterface> blocks(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        const float angle = float(i) * 0.001f;
        blocks[size_t(i)].SetWorldTransform(Vector3(float(i % 100), float(i / 100), 1.0f),
                                            Quaternion(0.0f, std::sin(angle), 0.0f, std::cos(angle)),
                                            Vector3(1.0f, 1.0f, 1.0f));
    }
    return blocks;
}

// With equal set, every alpha is 1, so the blocks differ only in address; otherwise alpha is the
// index, which a float holds exactly in this range, so no two blocks match.
std::vector<Z6EffectMaterialInterface> MakeMaterials(bool equal)
{
    std::vector<Z6EffectMaterialInterface> blocks(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        blocks[size_t(i)].mAlphaValue = equal ? 1.0f : float(i);
        // Has to follow the write to mAlphaValue, or the hash would not cover the new value.
        blocks[size_t(i)].ComputeHash();
    }
    return blocks;
}

void CountAllocations(benchmark::State& state, uint64_t before)
{
    // A total for the whole run, not per iteration: one allocation in each of 3 iterations reads
    // 3. It is -1 where allocations cannot be counted.
    state.counters["allocs"] = kCountsMallocs ? double(gMallocs.load() - before) : -1.0;
    // Rate and invert together give time divided by iterations times instances. The value is in
    // seconds: 100 iterations in 0.01 s make 0.01 / 1 000 000 = 1e-8, which the console shows as
    // 10n.
    state.counters["ns_per_instance"] = benchmark::Counter(double(state.iterations()) * kInstances,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MatricesHash(benchmark::State& state)
{
    std::vector<Z6EffectMatricesInterface> blocks = MakeMatrices();
    // Read after the blocks are built, so that their vector does not count as allocations of the
    // loop.
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        for (Z6EffectMatricesInterface& block : blocks)
            block.ComputeHash();
        benchmark::DoNotOptimize(blocks.back().mHash);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MatricesHash);

void BM_MaterialHash(benchmark::State& state)
{
    std::vector<Z6EffectMaterialInterface> blocks = MakeMaterials(false);
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        for (Z6EffectMaterialInterface& block : blocks)
            block.ComputeHash();
        benchmark::DoNotOptimize(blocks.back().mHash);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MaterialHash);

// The effect's slot test: every instance after the first carries an equal material.
void BM_MaterialSkipped(benchmark::State& state)
{
    std::vector<Z6EffectMaterialInterface> blocks = MakeMaterials(true);
    Z6HlslEffect_D3D effect(0, 0, 0);
    Z6EffectParameters parameters = GetParameterGroup(eParameterGroupMaterial);
    const uint32_t groups = 1u << eParameterGroupMaterial;
    // Every slot but the material one stays null, matching the single bit set in groups.
    const RenderInstParameterBlock* slots[EffectLayerState::kParameterSlots] = {};
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        // The record of applied blocks is shared state that outlives an iteration. Without this
        // the first block would meet the equal material left by the previous pass, and no block
        // would count as new.
        EffectLayerState::Get().ForgetBlocks();
        int applied = 0;
        for (const Z6EffectMaterialInterface& block : blocks) {
            slots[eParameterGroupMaterial] = &block;
            applied += effect.ApplyParameterBlocks(slots, parameters, groups) ? 1 : 0;
        }
        benchmark::DoNotOptimize(applied);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MaterialSkipped);

void BM_MatricesApply(benchmark::State& state)
{
    std::vector<Z6EffectMatricesInterface> blocks = MakeMatrices();
    SummingEffect effect;
    Z6EffectParameters parameters;
    parameters.Add(eShaderParam_sWorldViewProjectionMatrix);
    parameters.Add(eShaderParam_sCameraPosition);
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        // Apply is called on the block directly, not through ApplyParameterBlocks, so the slot
        // test plays no part in this timing.
        for (const Z6EffectMatricesInterface& block : blocks)
            block.Apply(effect, parameters, nullptr);
        benchmark::DoNotOptimize(effect.mSum);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MatricesApply);

void BM_MaterialApply(benchmark::State& state)
{
    std::vector<Z6EffectMaterialInterface> blocks = MakeMaterials(false);
    SummingEffect effect;
    // Takes the whole material group, where BM_MatricesApply asks for just two parameters, so the
    // two timings cover different numbers of writes.
    Z6EffectParameters parameters = GetParameterGroup(eParameterGroupMaterial);
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        for (const Z6EffectMaterialInterface& block : blocks)
            block.Apply(effect, parameters, nullptr);
        benchmark::DoNotOptimize(effect.mSum);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_MaterialApply);

// Reference: copying each instance's world matrix and summing it, as the
// cheapest thing a draw could do with its matrices.
void BM_CopyWorldMatrices(benchmark::State& state)
{
    std::vector<Z6EffectMatricesInterface> blocks = MakeMatrices();
    SummingEffect effect;
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        // SetMatrix ignores the parameter index and reads 16 floats from the first element on,
        // which makes 160 000 additions per iteration.
        for (const Z6EffectMatricesInterface& block : blocks)
            effect.SetMatrix(eShaderParam_sWorldMatrix, &block.mWorld.m[0][0]);
        benchmark::DoNotOptimize(effect.mSum);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_CopyWorldMatrices);

} // namespace
