#pragma once

#include <pthread.h>

#include "core/list/LinkedList.h"

// A pointer slot with one value per thread, made on first use in each thread.
// A thread's values are destroyed when it ends; the slot's destruction
// destroys the values still alive.
class TlsPtrBase : public ListNode<TlsPtrBase, 0> {
public:
    TlsPtrBase();
    virtual ~TlsPtrBase();
    TlsPtrBase(const TlsPtrBase&) = delete;
    TlsPtrBase& operator=(const TlsPtrBase&) = delete;

    // The calling thread's value, created when still empty; null only when
    // the system has no thread-local key left or the value cannot be made.
    void* GetValue();
    // The calling thread's value without creating one.
    void* PeekValue() const;

    // Number of slots in the process.
    static int GetSlotCount();

protected:
    virtual void* CreateValue() = 0;
    virtual void DestroyValue(void* value) = 0;
    // Derived destructors call this while their DestroyValue is still theirs.
    void DestroyAllValues();

private:
    struct Record;
    static void ThreadExit(void* record);

    pthread_key_t mKey{};
    bool mbKeyValid = false;
    Record* mpRecords = nullptr; // every live value, under the slot list lock
};

template <class T>
class TlsPtr : public TlsPtrBase {
public:
    TlsPtr() = default;
    ~TlsPtr() override { DestroyAllValues(); }

    T* Get() { return static_cast<T*>(GetValue()); }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

protected:
    void* CreateValue() override { return new T(); }
    void DestroyValue(void* value) override { delete static_cast<T*>(value); }
};
