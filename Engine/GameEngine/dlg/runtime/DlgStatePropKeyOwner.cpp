#include "dlg/runtime/DlgStatePropKeyOwner.h"

#include "dlg/runtime/DlgContext.h"
#include "propertyset/PropertySet.h"

void DlgStatePropKeyOwner::AddStateKey(Symbol objectId, int index, const String& suffix)
{
    if (mStateKeys.find(index) != mStateKeys.end())
        return;
    mStateKeys[index] = objectId.Concat(suffix.c_str());
}

const Symbol& DlgStatePropKeyOwner::GetStateKey(int index) const
{
    const auto found = mStateKeys.find(index);
    return found != mStateKeys.end() ? found->second : Symbol::EmptySymbol;
}

void DlgStatePropKeyOwner::RemoveStateKeys(PropertySet* props)
{
    if (!props)
        return;
    for (const auto& [slot, key] : mStateKeys)
        props->RemoveKey(key);
}

void DlgStatePropKeyOwner::ClearRuntimeState(const DlgObjID& objectId, PropertySet* runtimeProps)
{
    if (!runtimeProps)
        return;
    // A saved game's dies-off key is there before this run made any instance
    // of the object, and so before the object registered it.
    AddStateKey(objectId.mID, kDiedOffKeyIndex, kDiedOffKeySuffix);
    RemoveStateKeys(runtimeProps);
    DlgContext::EraseExecutionCount(DlgContext::FindExecutionCountMap(runtimeProps), objectId);
}
