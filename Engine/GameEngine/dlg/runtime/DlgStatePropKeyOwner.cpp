#include "dlg/runtime/DlgStatePropKeyOwner.h"

#include "propertyset/PropertySet.h"

void DlgStatePropKeyOwner::RemoveStateKeys(PropertySet* runtimeProps)
{
    if (!runtimeProps)
        return;
    for (const auto& [slot, key] : mStateKeys)
        runtimeProps->RemoveKey(key);
}
