#pragma once

#include <cstdint>
#include <functional>

#include "core/text/String.h"
#include "meta/ContainerElement.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeName.h"

// The stand-in pointee of the one description every counted pointer shares.
class PtrBase {
public:
    static const char* GetMetaTypeName() { return "PtrBase"; }
};

// The engine's pointer to shared objects outside the cache. Whether it counts
// is the pointee type's choice: a type with ModifyRefCount(int) is counted
// (and deletes itself when its count runs out); for every other type the
// pointer shares the object and owns nothing.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(T* object) : mpObj(object) { AdjustRefCount(mpObj, 1); }
    Ptr(const Ptr& other) : mpObj(other.mpObj) { AdjustRefCount(mpObj, 1); }
    ~Ptr() { AdjustRefCount(mpObj, -1); }

    Ptr& operator=(const Ptr& other) { return Assign(other.mpObj); }
    Ptr& operator=(T* object) { return Assign(object); }

    void reset() { Assign(nullptr); }
    T* get() const { return mpObj; }
    T* operator->() const { return mpObj; }
    T& operator*() const { return *mpObj; }
    explicit operator bool() const { return mpObj != nullptr; }

    bool operator==(const Ptr& other) const { return mpObj == other.mpObj; }
    bool operator==(const T* object) const { return mpObj == object; }
    // Map and set keys order by address.
    bool operator<(const Ptr& other) const { return std::less<T*>()(mpObj, other.mpObj); }

    static void AdjustRefCount(T* object, int delta)
    {
        if constexpr (requires(T * o) { o->ModifyRefCount(delta); }) {
            if (object)
                object->ModifyRefCount(delta);
        } else {
            (void)object;
            (void)delta;
        }
    }

    T* mpObj = nullptr;

private:
    // The new object is counted before the old one is released, so assigning
    // a pointer to itself never lets the count reach 0.
    Ptr& Assign(T* object)
    {
        AdjustRefCount(object, 1);
        T* old = mpObj;
        mpObj = object;
        AdjustRefCount(old, -1);
        return *this;
    }
};

template <class T>
struct MetaTypeName<Ptr<T>> {
    static const char* Get()
    {
        static const char* const name = MetaTemplateTypeName<T>("Ptr");
        return name;
    }
};

// Ptr<PtrBase>: pointer-sized, not serialized, no members, no operations.
// Streams carry nothing for a pointer, so a read keeps the value it had.
template <>
struct MetaClassDescriber<Ptr<PtrBase>> {
    static void Describe(MetaClassDescription* description) { description->mFlags |= eMetaClass_NotSerialized; }
};

// Pointers inside containers are described through the shared description.
template <class T>
struct ContainerElementDescription<Ptr<T>> {
    static MetaClassDescription* Get() { return GetMetaClassDescription<Ptr<PtrBase>>(); }
};

// A pointer has no text.
template <class T>
bool ToString(String&, const Ptr<T>&)
{
    return false;
}
