/*
 * Keeps one value per thread behind a pthread key. The key holds a Record rather than the value
 * itself, and each record is also linked into its slot's list, so a value can be reached both by
 * its ending thread and by the thread that destroys the slot. One registry mutex guards the list
 * of slots and the record lists of them all, while values are created and destroyed outside it.
 */
#include "core/thread/TlsPtr.h"

#include <mutex>

#include "core/console/PlatformDebugOutput.h"

struct TlsPtrBase::Record {
    TlsPtrBase* mpOwner;
    void* mpValue;
    Record* mpPrev;
    Record* mpNext;
};

namespace {

struct SlotRegistry {
    std::mutex mLock;
    LinkedList<TlsPtrBase, 0> mSlots;
};

// Slots are often static objects of other files: the registry is made on
// first use so it exists before any of them.
SlotRegistry& Registry()
{
    static SlotRegistry registry;
    return registry;
}

} // namespace

TlsPtrBase::TlsPtrBase()
{
    // pthread calls ThreadExit only for threads whose stored pointer is not null, so it needs no
    // null check on its record.
    mbKeyValid = pthread_key_create(&mKey, &TlsPtrBase::ThreadExit) == 0;
    if (!mbKeyValid)
        PlatformDebugOutput("TlsPtr: no thread-local key available\n");
    SlotRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mLock);
    registry.mSlots.Insert(nullptr, this);
}

TlsPtrBase::~TlsPtrBase()
{
    if (mbKeyValid)
        pthread_key_delete(mKey);
    SlotRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mLock);
    registry.mSlots.Remove(this);
}

int TlsPtrBase::GetSlotCount()
{
    SlotRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mLock);
    return registry.mSlots.GetCount();
}

void* TlsPtrBase::PeekValue() const
{
    if (!mbKeyValid)
        return nullptr;
    const Record* record = static_cast<const Record*>(pthread_getspecific(mKey));
    return record ? record->mpValue : nullptr;
}

void* TlsPtrBase::GetValue()
{
    if (!mbKeyValid)
        return nullptr;
    if (Record* record = static_cast<Record*>(pthread_getspecific(mKey)))
        return record->mpValue;
    // Made before the lock is taken: a value whose constructor uses another slot would otherwise
    // deadlock on the shared mutex.
    void* value = CreateValue();
    if (value == nullptr)
        return nullptr;
    Record* record = new Record{this, value, nullptr, nullptr};
    {
        std::lock_guard<std::mutex> lock(Registry().mLock);
        record->mpNext = mpRecords;
        if (mpRecords)
            mpRecords->mpPrev = record;
        mpRecords = record;
    }
    if (pthread_setspecific(mKey, record) != 0) {
        PlatformDebugOutput("TlsPtr: cannot store a thread-local value\n");
    }
    return value;
}

void TlsPtrBase::ThreadExit(void* opaque)
{
    Record* record = static_cast<Record*>(opaque);
    TlsPtrBase* owner = record->mpOwner;
    {
        std::lock_guard<std::mutex> lock(Registry().mLock);
        // A record without a predecessor is the list's head, so the owner's head pointer moves on
        // instead.
        if (record->mpPrev)
            record->mpPrev->mpNext = record->mpNext;
        else
            owner->mpRecords = record->mpNext;
        if (record->mpNext)
            record->mpNext->mpPrev = record->mpPrev;
    }
    owner->DestroyValue(record->mpValue);
    delete record;
}

void TlsPtrBase::DestroyAllValues()
{
    if (mbKeyValid) {
        // No thread-exit call reaches this slot after the key is gone.
        pthread_key_delete(mKey);
        // Keeps the base destructor from deleting the key a second time.
        mbKeyValid = false;
    }
    Record* records;
    {
        // The whole list is detached under the lock and destroyed after it, so a value's
        // destructor may use other slots.
        std::lock_guard<std::mutex> lock(Registry().mLock);
        records = mpRecords;
        mpRecords = nullptr;
    }
    while (records) {
        Record* next = records->mpNext;
        DestroyValue(records->mpValue);
        delete records;
        records = next;
    }
}
