/*
 * Default answer of the skeleton seam: no skeleton, indices left untouched.
 */
#include "renderobjects/seams/TypeDescSeam.h"

bool TypeDescSeam::SkeletonFindEntries(const HandleBase&, std::span<const Symbol>, std::span<int32_t>)
{
    return false;
}
