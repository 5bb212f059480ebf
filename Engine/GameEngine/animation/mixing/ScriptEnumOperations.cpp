/*
 * Instantiates the script enumeration mixer and keeps one table of operation handlers.
 * Registration walks that table and installs the same ScriptEnum functions on the shared
 * description and, where given, on a named type.
 */
#include "animation/mixing/ScriptEnumOperations.h"

#include <iterator>

#include "animation/mixing/AnimationMixerCompute.h"
#include "animation/mixing/ScriptEnumMixingRules.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

template class AnimationMixer<ScriptEnum>;

namespace {

// Marks the types whose values scripts see by their text.
constexpr uint32_t kScriptEnumClassFlag = 0x200;

struct ScriptEnumOperation {
    int mId;
    MetaOperation mOperation;
};

constexpr ScriptEnumOperation kOperations[] = {
    {eMetaOpEquivalence, &ScriptEnum::MetaOperation_Equivalence},
    {eMetaOpToString, &ScriptEnum::MetaOperation_ToString},
    {eMetaOpFromString, &ScriptEnum::MetaOperation_FromString},
    {eMetaOpCreateAnimationMixer, &AnimationMixer<ScriptEnum>::MetaOperation_CreateAnimationMixer},
    {eMetaOpCreateComputedValue, &MetaOperation_CreateComputedValue<ScriptEnum>},
};
// The loop below indexes the caller's records by table position, and callers size them by this
// constant, so both must change together.
static_assert(std::size(kOperations) == kScriptEnumOperationCount);

} // namespace

void RegisterScriptEnumOperations(MetaClassDescription* named, MetaOperationDescription* records)
{
    // Static, because an installed record must live as long as its description.
    static MetaOperationDescription sOwn[std::size(kOperations)];
    MetaClassDescription* own = GetMetaClassDescription<ScriptEnum>();
    own->mFlags |= kScriptEnumClassFlag;
    for (size_t i = 0; i < std::size(kOperations); ++i) {
        own->InstallSpecializedOperation(&sOwn[i], kOperations[i].mId, kOperations[i].mOperation);
        // When the named type is ScriptEnum itself, the install above has already served it and
        // the caller's records stay unused.
        if (named && records && named != own)
            named->InstallSpecializedOperation(&records[i], kOperations[i].mId, kOperations[i].mOperation);
    }
}
