/*
 * Builds the default property sets in the resource cache and pins them there until they are
 * released. Each name goes through the same find-or-make step, and only the item set is then given
 * keys. Both entry points do nothing without a global cache.
 */
#include "dialog/system/DialogDefaults.h"

#include "containers/DCArray.h"
#include "core/text/Symbol.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace dialog_defaults {
namespace {

constexpr const char* kAllSets[] = {kDialogProps, kBranchProps, kItemProps, kExchangeProps, kLineProps};

// The set of that name, registered and kept from purging.
PropertySet* MakeSet(ObjCacheMgr& cache, const char* name)
{
    HandleObjectInfo* record = cache.FindObject(name);
    // A record may exist without its object; it is then refilled below instead of being added a
    // second time.
    if (!record || !record->mpObject) {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (!set)
            return nullptr;
        if (!record) {
            record = cache.AddObject<PropertySet>(name, set);
        } else {
            record->ResetLoadState();
            record->mFlags &= ~HandleObjectInfo::eUnloaded;
            record->SetObject(set);
        }
        // The cache did not take the new set, so it is still owned here and must be deleted.
        if (!record || record->mpObject != set) {
            GetMetaClassDescription<PropertySet>()->Delete(set);
            return nullptr;
        }
        record->mFlags |= HandleObjectInfo::eLoaded;
    }
    record->SetNonPurgeable(true);
    return static_cast<PropertySet*>(record->mpObject);
}

} // namespace

// Index 3 gives "sp_3".
String SpokenKey(int exchangeIndex)
{
    return String(kSpokenPrefix) + String::Format("%d", exchangeIndex);
}

void InitializeDialogSystem()
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    // Dialog, branch, item, exchange, line; texts have none.
    for (const char* name : kAllSets) {
        PropertySet* set = MakeSet(*cache, name);
        // Compares pointers, not text; this works because kAllSets holds the very pointer
        // kItemProps does.
        if (set && name == kItemProps) {
            set->SetKeyValue(Symbol(kVisible), true, true);
            set->SetKeyValue(Symbol(kCurrentExchangeIndex), int32_t(0), true);
            set->SetKeyValue(Symbol(kVisited), false, true);
            set->SetKeyValue(Symbol(kUsedExchangeIDs), DCArray<unsigned int>(), true);
        }
    }
}

void ReleaseDefaultProps()
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    // Only the pin is lifted: the records stay in the cache, and names not found there are
    // skipped.
    for (const char* name : kAllSets) {
        if (HandleObjectInfo* record = cache->FindObject(name))
            record->SetNonPurgeable(false);
    }
}

} // namespace dialog_defaults
