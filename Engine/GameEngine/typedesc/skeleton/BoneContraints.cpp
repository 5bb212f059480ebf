/*
 * Sets up and changes a joint's angle ranges in radians. SetAxisRange(0, 2, -1) stores -1 to 2,
 * and an index outside the array changes nothing.
 */
#include "typedesc/skeleton/BoneContraints.h"

#include <algorithm>

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

BoneContraints::BoneContraints()
{
    for (TRange<float>& range : mAxisRange) {
        range.min = -kPi;
        range.max = kPi;
    }
}

void BoneContraints::SetAxisRange(int index, float a, float b)
{
    if (index < 0 || index >= mAxisRange.GetSize())
        return;
    mAxisRange[index].min = std::min(a, b);
    mAxisRange[index].max = std::max(a, b);
}
