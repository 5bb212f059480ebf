#pragma once

#include "renderobjects/seams/TypeDescSeam.h"

// The skeleton lookups the render objects make through their seam.
class SkeletonLookup : public TypeDescSeam {
public:
    bool SkeletonFindEntries(const HandleBase& skeleton, std::span<const Symbol> names,
                             std::span<int32_t> indices) override;
};
