#include "dlg/runtime/DlgStatePropKeyOwner.h"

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
