/*
 * Resolves joint names to entry indices for a skeleton handle. False means the handle has another
 * type or no object, and indices is then untouched; on true, a name without a joint gets -1.
 */
#include "typedesc/skeleton/SkeletonLookup.h"

#include <algorithm>

#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"
#include "typedesc/skeleton/Skeleton.h"

bool SkeletonLookup::SkeletonFindEntries(const HandleBase& skeleton, std::span<const Symbol> names,
                                         std::span<int32_t> indices)
{
    // A handle of another type must not be read as a skeleton.
    if (skeleton.GetTypeDescription() != GetMetaClassDescription<Skeleton>())
        return false;
    const auto* object = static_cast<const Skeleton*>(skeleton.GetObject());
    if (!object)
        return false;
    // The shorter span sets the limit; index slots beyond it keep their old values.
    const size_t count = std::min(names.size(), indices.size());
    for (size_t i = 0; i < count; ++i)
        indices[i] = object->FindEntry(names[i]);
    return true;
}
