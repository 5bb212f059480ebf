/*
 * Finds or creates the run-time property set cached under a name, returning an empty handle when
 * there is no cache, the name is empty or the name belongs to another type.
 */
#include "shell/seams/ServicesSeam.h"

#include "resource/ObjCacheMgr.h"

Handle<PropertySet> ServicesSeam::SaveGameGetRuntimeProperties(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache || name.empty())
        return Handle<PropertySet>();
    HandleObjectInfo* record = cache->FindObject(name);
    // A record can exist without its object; that case falls through, and the new set is put into
    // the same record.
    if (record && record->mpObject) {
        if (record->mpObjectDescription != GetMetaClassDescription<PropertySet>())
            return Handle<PropertySet>();
        return Handle<PropertySet>(record);
    }
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    if (!set)
        return Handle<PropertySet>();
    set->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
    if (!record) {
        record = cache->AddObject<PropertySet>(name, set);
        // The cache may hand back a record holding some other object; the new set then has no
        // owner and is deleted here.
        if (!record || record->mpObject != set) {
            GetMetaClassDescription<PropertySet>()->Delete(set);
            return Handle<PropertySet>();
        }
    } else {
        // A record left by an earlier set of that name, flushed since.
        if (record->mpObjectDescription != GetMetaClassDescription<PropertySet>()) {
            GetMetaClassDescription<PropertySet>()->Delete(set);
            return Handle<PropertySet>();
        }
        record->ResetLoadState();
        record->mFlags &= ~HandleObjectInfo::eUnloaded;
        record->SetObject(set);
        record->mFlags |= HandleObjectInfo::eLoaded;
    }
    record->SetNonPurgeable(true);
    return Handle<PropertySet>(record);
}
