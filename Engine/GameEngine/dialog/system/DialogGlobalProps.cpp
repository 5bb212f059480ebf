/*
 * Keeps one named property set in the global resource cache and uses it to hold the answer to file
 * conflicts. The set is looked up by name on each request and made when it is absent, so no
 * pointer to it is kept here. The conflict check reaches the set through the same getter and so
 * may create it; the delete function lifts the mark set at creation and then flushes the record.
 */
#include "dialog/system/DialogGlobalProps.h"

#include "core/text/Symbol.h"
#include "filesys/FileSysBase.h"
#include "meta/CoreTypeDescriptions.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace dialog_global_props {

Handle<PropertySet> GetGlobalDialogProps()
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return Handle<PropertySet>();
    HandleObjectInfo* record = cache->FindObject(kName);
    if (!record || !record->mpObject) {
        // A record may exist by name with no object behind it; that record is then filled instead
        // of a second one being added.
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (!set)
            return Handle<PropertySet>();
        if (!record)
            record = cache->AddObject<PropertySet>(kName, set);
        else
            record->SetObject(set);
        // When the record does not hold the new set, nothing else owns it, so it is deleted here.
        if (!record || record->mpObject != set) {
            GetMetaClassDescription<PropertySet>()->Delete(set);
            return Handle<PropertySet>();
        }
        record->mFlags |= HandleObjectInfo::eLoaded;
        record->SetNonPurgeable(true);
    }
    return Handle<PropertySet>(record);
}

void DeleteGlobalDialogProps()
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    HandleObjectInfo* record = cache ? cache->FindObject(kName) : nullptr;
    if (!record)
        return;
    record->SetNonPurgeable(false);
    if (record->mpObject && cache->IsFlushable(record))
        cache->FlushCachedObject(record);
}

bool CheckFileConflict(const String& fileName)
{
    const bool exists = FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(fileName);
    PropertySet* props = GetGlobalDialogProps().GetObject();
    if (!props)
        return exists;
    bool applyToAll = false;
    // Starts as false, so a set without the key counts as having no standing answer.
    props->GetKeyValue(Symbol(kApplyConflictToAll), applyToAll, 1);
    if (exists && !applyToAll) {
        props->SetKeyValue(Symbol(kApplyConflictToAll), false, true);
        props->SetKeyValue(Symbol(kConflictAction), int32_t(-1), true);
    }
    return exists;
}

} // namespace dialog_global_props
