#include "meta/UnitWeights.h"

#include <array>

namespace {

constexpr std::array<float, kUnitWeightCount> MakeOnes()
{
    std::array<float, kUnitWeightCount> ones{};
    for (float& w : ones)
        w = 1.0f;
    return ones;
}

constinit std::array<float, kUnitWeightCount> sUnitWeights = MakeOnes();

} // namespace

const float* GetUnitWeights()
{
    return sUnitWeights.data();
}

void ResetUnitWeights()
{
    sUnitWeights.fill(1.0f);
}
