/*
 * Keeps an owner's attachments in a doubly linked list in attachment order, and is the untyped
 * ground on which the header's templates rest. Lookups walk from the front and clearing works from
 * the back. Both ways of deleting an object take its entry out through Unlink first, so the ends
 * and the count are already right when the object's destructor runs.
 */
#include "scene/nodes/ObjOwner.h"

#include <cstdio>

#include "core/console/ConsoleBase.h"
#include "core/memory/Heap.h"
#include "core/memory/PoolForSize.h"

namespace {

using ObjData = ObjOwner::ObjData;

ObjData* NewEntry()
{
    // A pool that has no block left gives null here; the heap is used only when there is no pool
    // for this size.
    BlockPool* pool = PoolForSize<sizeof(ObjData)>::Get();
    void* block = pool ? pool->Alloc(sizeof(ObjData), ObjData::kPoolTag) : Heap::Alloc(sizeof(ObjData));
    return block ? new (block) ObjData() : nullptr;
}

void DeleteEntry(ObjData* entry)
{
    entry->~ObjData();
    // The choice between pool and heap is made afresh, so it must come out as it did in NewEntry.
    if (BlockPool* pool = PoolForSize<sizeof(ObjData)>::Get())
        pool->Free(entry);
    else
        Heap::Free(entry);
}

} // namespace

void* ObjOwner::AddObjData(Symbol name, MetaClassDescription* description, void* object)
{
    ObjData* entry = NewEntry();
    if (!entry) {
        ConsolePrintf(0, nullptr, "ObjOwner: no memory to attach object data\n");
        return nullptr;
    }
    entry->mName = name;
    entry->mpObjDescription = description;
    entry->mpObj = object;
    entry->mpPrev = mpLastObjData;
    if (mpLastObjData)
        mpLastObjData->mpNext = entry;
    else
        mpFirstObjData = entry;
    mpLastObjData = entry;
    ++mObjDataCount;
    return object;
}

void* ObjOwner::GetObjData(Symbol name, MetaClassDescription* description, bool create)
{
    if (ObjData* entry = FindObjData(name, description); entry && entry->mpObj)
        return entry->mpObj;
    if (!create || !description)
        return nullptr;
    void* object = description->New();
    if (!object)
        return nullptr;
    if (!AddObjData(name, description, object)) {
        // A failed attach leaves the new object with no owner, so it is deleted here.
        description->Delete(object);
        return nullptr;
    }
    return object;
}

bool ObjOwner::RemoveObjData(Symbol name, MetaClassDescription* description)
{
    ObjData* entry = FindObjData(name, description);
    if (!entry)
        return false;
    // Unlinked before the object goes, so its destructor sees a consistent list.
    Unlink(entry);
    if (entry->mpObj)
        entry->mpObjDescription->Delete(entry->mpObj);
    DeleteEntry(entry);
    return true;
}

void ObjOwner::ClearObjData()
{
    // The tail is read again on each round, so entries that a destructor adds or removes are taken
    // into account.
    while (ObjData* entry = mpLastObjData) {
        Unlink(entry);
        if (entry->mpObj && entry->mpObjDescription)
            entry->mpObjDescription->Delete(entry->mpObj);
        DeleteEntry(entry);
    }
}

Symbol ObjOwner::MakeAnonymousName()
{
    // A serial, not the object's address: 64-bit addresses do not fit eight
    // digits, and a serial never repeats a name within a run.
    static uint32_t sSerial = 0;
    char text[16];
    std::snprintf(text, sizeof(text), "anon%08X", ++sSerial);
    return Symbol(text);
}

ObjOwner::ObjData* ObjOwner::FindObjData(Symbol name, const MetaClassDescription* description) const
{
    for (ObjData* entry = mpFirstObjData; entry; entry = entry->mpNext) {
        // Both type and name must match; among duplicates the earliest attached wins.
        if (entry->mpObjDescription == description && entry->mName == name)
            return entry;
    }
    return nullptr;
}

void ObjOwner::Unlink(ObjData* entry)
{
    if (entry->mpPrev)
        entry->mpPrev->mpNext = entry->mpNext;
    else
        mpFirstObjData = entry->mpNext;
    if (entry->mpNext)
        entry->mpNext->mpPrev = entry->mpPrev;
    else
        mpLastObjData = entry->mpPrev;
    // Removing a sole entry has set both list ends to null by now.
    entry->mpPrev = entry->mpNext = nullptr;
    --mObjDataCount;
}
