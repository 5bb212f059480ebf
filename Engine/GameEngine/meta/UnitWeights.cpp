/*
 * Hands out arrays filled with 1.0 from a short list of tables, the first static and later ones
 * from the heap. A request the largest table covers returns that table; a bigger one appends a new
 * table and leaves the older ones in place. Comparing with the start of each table is how
 * PerElementWeights tells a unit table, perhaps too short, from real weights.
 */
#include "meta/UnitWeights.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/memory/Heap.h"

namespace {

constexpr std::array<float, kUnitWeightCount> MakeOnes()
{
    std::array<float, kUnitWeightCount> ones{};
    for (float& w : ones)
        w = 1.0f;
    return ones;
}

constinit std::array<float, kUnitWeightCount> sFirst = MakeOnes();

struct Table {
    float* mpWeights;
    int mCount;
};

// Each table at least twice the one before, so a few cover any skeleton.
// Never freed: stored pointers to them must stay readable.
constexpr int kMaxTables = 24;
constinit Table sTables[kMaxTables] = {{sFirst.data(), kUnitWeightCount}};
constinit int sTableCount = 1;

const Table& Largest()
{
    return sTables[sTableCount - 1];
}

} // namespace

const float* GetUnitWeights()
{
    return Largest().mpWeights;
}

const float* GetUnitWeights(int count)
{
    if (count <= Largest().mCount)
        return Largest().mpWeights;
    // Checked before the doubling below, which would overflow an int above INT_MAX / 2.
    if (sTableCount == kMaxTables || Largest().mCount > INT_MAX / 2)
        return nullptr;
    // With 512 as the largest, a request for 600 makes 1024 entries and one for 3000 makes 3000.
    const int size = std::max(count, Largest().mCount * 2);
    auto* weights = static_cast<float*>(Heap::Alloc(size_t(size) * sizeof(float)));
    if (!weights)
        return nullptr;
    std::fill_n(weights, size, 1.0f);
    sTables[sTableCount++] = {weights, size};
    return weights;
}

bool IsUnitWeights(const float* weights)
{
    for (int i = 0; i < sTableCount; ++i)
        if (weights == sTables[i].mpWeights)
            return true;
    return false;
}

const float* PerElementWeights(const float* weights, int count)
{
    return weights && !IsUnitWeights(weights) ? weights : GetUnitWeights(count);
}

void ResetUnitWeights()
{
    for (int i = 0; i < sTableCount; ++i)
        std::fill_n(sTables[i].mpWeights, sTables[i].mCount, 1.0f);
}
