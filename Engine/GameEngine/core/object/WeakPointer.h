#pragma once

#include <cstdint>

#include "core/memory/TypeBlockPool.h"

// Weak references. An object that weak pointers may watch derives from
// WeakPointerID; the first weak pointer to it gives it a slot {object, count}
// from the "WeakPointerSlot" pool, shared by every weak pointer to it. The
// object's destructor clears the slot's object pointer (or frees the slot when
// no weak pointer holds it), so the remaining weak pointers read null.
//
// Main thread only (or one thread at a time): slots are not locked.

class WeakPointerID;

struct WeakPointerSlot {
    static constexpr TypePoolCounts kBlockPool = {"WeakPointerSlot", 512, 256};

    WeakPointerID* mpObj = nullptr; // null once the object is gone
    int32_t mCount = 0;             // weak pointers holding the slot

    // The object's slot with one more count (made with count 1 when the object
    // has none). Null for a null object, or when the pool cannot supply a slot.
    static WeakPointerSlot* Acquire(WeakPointerID* object);
    // One count less; a slot left with no count and no object goes back to its
    // pool. Null does nothing.
    static void Release(WeakPointerSlot* slot);
};

class WeakPointerID {
public:
    WeakPointerID() = default;
    // A copy is another object: weak pointers to the original do not see it.
    WeakPointerID(const WeakPointerID&) {}
    WeakPointerID& operator=(const WeakPointerID&) { return *this; }
    virtual ~WeakPointerID();

    // Null until a weak pointer first refers to the object.
    WeakPointerSlot* GetWeakPointerSlot() const { return mpWeakPointerSlot; }

private:
    friend struct WeakPointerSlot;
    WeakPointerSlot* mpWeakPointerSlot = nullptr;
};

// Reads T* while the target lives and null once it has been destroyed. T
// derives from WeakPointerID (not virtually).
template <class T>
class WeakPointer {
public:
    WeakPointer() = default;
    WeakPointer(T* object) : mpSlot(WeakPointerSlot::Acquire(object)) {}
    WeakPointer(const WeakPointer& other) : mpSlot(other.mpSlot)
    {
        if (mpSlot)
            ++mpSlot->mCount;
    }
    WeakPointer(WeakPointer&& other) noexcept : mpSlot(other.mpSlot) { other.mpSlot = nullptr; }
    ~WeakPointer() { WeakPointerSlot::Release(mpSlot); }

    // The new target's slot is taken before the old one is released, so
    // assigning the same target never frees the slot in between.
    WeakPointer& operator=(T* object) { return Take(WeakPointerSlot::Acquire(object)); }
    WeakPointer& operator=(const WeakPointer& other)
    {
        if (other.mpSlot)
            ++other.mpSlot->mCount;
        return Take(other.mpSlot);
    }
    WeakPointer& operator=(WeakPointer&& other) noexcept
    {
        if (this != &other) {
            WeakPointerSlot* slot = other.mpSlot;
            other.mpSlot = nullptr;
            Take(slot);
        }
        return *this;
    }

    T* get() const { return mpSlot ? static_cast<T*>(mpSlot->mpObj) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* object) const { return get() == object; }
    // Two pointers whose targets are gone compare equal.
    bool operator==(const WeakPointer& other) const { return get() == other.get(); }

    void reset() { Take(nullptr); }
    WeakPointerSlot* GetSlot() const { return mpSlot; }

private:
    WeakPointer& Take(WeakPointerSlot* slot)
    {
        WeakPointerSlot* old = mpSlot;
        mpSlot = slot;
        WeakPointerSlot::Release(old);
        return *this;
    }

    WeakPointerSlot* mpSlot = nullptr;
};

// The name other subsystems use for the same pointer.
template <class T>
using WeakPtr = WeakPointer<T>;
