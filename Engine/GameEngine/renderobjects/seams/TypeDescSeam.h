#pragma once

#include <cstdint>
#include <span>

#include "core/seams/Seam.h"
#include "core/text/Symbol.h"

class HandleBase;

// The resource types built above the render objects that a mesh reads:
// skeletons, whose bone names bind a mesh's bone palettes. The stand-in
// knows no skeleton. Main thread only.
class TypeDescSeam : public Seam<TypeDescSeam> {
public:
    // Loads the skeleton the handle names on demand and sets indices[i] to
    // the index of its first entry named names[i], -1 when none; false, with
    // indices untouched, when the handle yields no skeleton. Both spans have
    // the same size.
    virtual bool SkeletonFindEntries(const HandleBase& skeleton, std::span<const Symbol> names,
                                     std::span<int32_t> indices);
};
