// The runtime property sets: made on demand in the cache, kept resident, and
// emptied or dropped as a group (by a restore, a script, the shutdown).
#include <algorithm>
#include <vector>

#include "meta/GetMetaClassDescription.h"
#include "resource/ObjCacheMgr.h"
#include "services/saves/SaveGame.h"

Handle<PropertySet> SaveGame::GetRuntimeProperties(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache || name.empty())
        return Handle<PropertySet>();
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    HandleObjectInfo* record = cache->FindObject(name);
    // A resource of another type under the name is never replaced.
    if (record && record->mpObjectDescription && record->mpObjectDescription != type)
        return Handle<PropertySet>();
    Handle<PropertySet> handle(record);
    if (!record || !handle.GetObject() || !handle.IsLoaded()) {
        auto* set = static_cast<PropertySet*>(type->New());
        if (!set)
            return Handle<PropertySet>();
        set->mPropertyFlags.Set(kRuntimeFlag, true);
        // The property sets' own run-time mark, which the rest of the engine reads.
        set->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
        if (!record || !record->HasFlag(HandleObjectInfo::eLoadable)) {
            record = cache->AddObject<PropertySet>(name, set);
            if (!record || record->mpObject != set) {
                type->Delete(set);
                return Handle<PropertySet>();
            }
        } else {
            // A file of that name is known; it is not read.
            record->ResetLoadState();
            record->mFlags &= ~HandleObjectInfo::eUnloaded;
            record->SetObject(set);
        }
        record->mFlags |= HandleObjectInfo::eLoaded;
        handle = Handle<PropertySet>(record);
    }
    record->SetNonPurgeable(true);
    return handle;
}

void SaveGame::ClearRuntimeProperties(bool releaseAll)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    std::vector<Handle<PropertySet>> collected;
    for (HandleObjectInfo* record = cache->FirstObject(); record; record = cache->NextObject()) {
        if (record->mpObjectDescription != type || !record->mpObject)
            continue;
        Handle<PropertySet> handle(record);
        if (handle.IsLoaded() && static_cast<PropertySet*>(record->mpObject)->mPropertyFlags.Test(kRuntimeFlag))
            collected.push_back(handle);
    }
    std::sort(collected.begin(), collected.end());
    for (Handle<PropertySet>& handle : collected) {
        HandleObjectInfo* record = handle.GetHandleObjectInfo();
        // Besides this handle, only the cache's own reference: nobody holds it.
        if (record->mHandleCount - 1 - (record->is_linked() ? 1 : 0) <= 0) {
            handle.MakePurgeable();
            cache->FlushHandle(handle);
            continue;
        }
        // Someone still holds the set: it stays, empty, so that handle keeps working.
        if (PropertySet* set = handle.GetObject())
            set->ClearKeys(true);
        if (releaseAll)
            handle.MakePurgeable();
    }
}
