/*
 * Keeps each element's run-time state as a property set nested in the dialog logic store, under
 * the symbol of the element's name, and adds a few lookups that tolerate a missing manager.
 * FindState fetches or creates a set, HasState only asks, and ReleaseState prunes it. While a
 * manager exists, removing an emptied set is left to its next update.
 */
#include "dialog/run/DialogBaseInstance.h"

#include "dialog/run/DialogManager.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "resource/HandleObjectInfo.h"

namespace dialog_instance_state {

PropertySet* FindState(const String& name, const Handle<PropertySet>& defaults, bool create)
{
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    if (!store || name.empty())
        return nullptr;
    const Symbol key(name);
    if (PropertySet* state = store->GetKeyValuePtr<PropertySet>(key, false))
        return state;
    // A value of another type (a damaged save) gives way to a fresh set.
    if (!create)
        return nullptr;
    // The temporary is gone after this statement, so the stored set is fetched by key before the
    // parent is attached.
    store->SetKeyValue(key, PropertySet(), true);
    PropertySet* state = store->GetKeyValuePtr<PropertySet>(key, false);
    if (state && defaults.GetObject())
        state->AddParent(defaults, false);
    return state;
}

bool HasState(const String& name)
{
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    return store && !name.empty() && store->GetKeyValuePtr<PropertySet>(Symbol(name), false) != nullptr;
}

void ReleaseState(const String& name)
{
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    if (!store || name.empty())
        return;
    const Symbol key(name);
    PropertySet* state = store->GetKeyValuePtr<PropertySet>(key, false);
    if (!state)
        return;
    if (state->GetNumKeys(false) > 0) {
        state->PruneKeysMatchingParents();
        // Another instance of the element may still be alive: the manager
        // removes the set at its next update if it is empty then.
        if (DialogManager* manager = DialogManager::Get()) {
            manager->QueueRuntimeStateCheck(name);
            return;
        }
        // Without a manager no later check comes, so an empty set goes at once and one with keys
        // stays.
        if (state->GetNumKeys(false) > 0)
            return;
    }
    store->RemoveKey(key);
}

// Looks at the record directly instead of calling GetObject, and returns an empty handle when
// there is no object yet.
Handle<PropertySet> MadeOnly(const Handle<PropertySet>& handle)
{
    const HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record && record->mpObject ? handle : Handle<PropertySet>();
}

int BehaviorFlags()
{
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetBehaviorFlags() : 0;
}

DialogInstance* FindRun(int runId)
{
    DialogManager* manager = DialogManager::Get();
    return manager && runId != -1 ? manager->GetDialogInstance(runId) : nullptr;
}

} // namespace dialog_instance_state
