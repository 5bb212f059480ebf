#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "core/memory/Heap.h"
#include "core/memory/TypeBlockPool.h"
#include "meta/MetaClassDescription.h"

// The lifecycle tables a type description points to. Objects created through
// a description come from the tracked heap (or the class's own block pool), so
// Delete gives the memory back to where New took it.
//
// Every description takes one of five shapes:
//   plain value        MetaLifecyclePlain<T> (MetaLifecycleZeroWord for the
//                      four-byte types whose default is 0): a default value,
//                      byte copies, nothing to destroy
//   record             MetaLifecycle<T>: constructor, copy constructor, destructor
//   virtual destructor MetaLifecycle<T> too: Delete finds the most-derived block
//                      (MetaLifecyclePolymorphic<T> also names the dynamic type)
//   not creatable      MetaLifecycleAbstract<T>: no New, deleted through the
//                      virtual destructor
//   owned elsewhere    MetaLifecycleOwned<T>: no New, and Delete leaves the
//                      object to its owner

// Every plain value shares this Delete: there is no destructor to run.
inline void MetaLifecyclePlainDelete(void* object)
{
    Heap::Free(object);
}

// Plain values (math values, ranges, fixed arrays of them): New and Construct
// give T's default value, a copy is the bytes, and nothing is destroyed.
template <class T>
struct MetaLifecyclePlain {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a plain value owns nothing: use MetaLifecycle<T> for records");

    static void* New()
    {
        void* memory = Heap::Alloc(sizeof(T));
        return memory ? new (memory) T() : nullptr;
    }
    static void Construct(void* address)
    {
        if (address)
            new (address) T();
    }
    static void CopyConstruct(void* address, const void* source)
    {
        if (address && source)
            std::memcpy(address, source, sizeof(T));
    }
    static void Destroy(void*) {}

    static constexpr MetaLifecycleTable kTable = {
        &New, &MetaLifecyclePlainDelete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

// The four-byte plain values whose default is 0 (enumerations and the like)
// share one table.
struct MetaLifecycleZeroWord {
    static void* New()
    {
        void* memory = Heap::Alloc(4);
        if (memory)
            std::memset(memory, 0, 4);
        return memory;
    }
    static void Construct(void* address)
    {
        if (address)
            std::memset(address, 0, 4);
    }
    static void CopyConstruct(void* address, const void* source)
    {
        if (address && source)
            std::memcpy(address, source, 4);
    }
    static void Destroy(void*) {}

    static constexpr MetaLifecycleTable kTable = {
        &New, &MetaLifecyclePlainDelete, &Construct, &CopyConstruct, &Destroy, nullptr};

    // The table for T, which must be such a four-byte value.
    template <class T>
    static constexpr const MetaLifecycleTable* For()
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>, "not a four-byte plain value");
        return &kTable;
    }
};

// Records and classes with a virtual destructor: New and Delete on the
// tracked heap, placement construction, destruction in place. Scalars are
// value-initialized (zero). Delete of a null object does nothing.
template <class T>
struct MetaLifecycle {
    static void* New()
    {
        static_assert(std::is_default_constructible_v<T>, "use MetaLifecycleOwned for types without a default");
        void* memory = Heap::Alloc(sizeof(T));
        if (!memory)
            return nullptr;
        return new (memory) T();
    }
    static void Delete(void* object)
    {
        if (!object)
            return;
        T* typed = static_cast<T*>(object);
        void* memory = object;
        if constexpr (std::is_polymorphic_v<T>)
            memory = dynamic_cast<void*>(typed); // the most-derived object's block
        typed->~T();
        Heap::Free(memory);
    }
    static void Construct(void* address)
    {
        if constexpr (std::is_default_constructible_v<T>) {
            if (address)
                new (address) T();
        } else {
            (void)address;
        }
    }
    static void CopyConstruct(void* address, const void* source)
    {
        if (address && source)
            new (address) T(*static_cast<const T*>(source));
    }
    static void Destroy(void* object)
    {
        if (object)
            static_cast<T*>(object)->~T();
    }

    // Null for a type without a default constructor.
    static constexpr void (*ConstructOrNull())(void*)
    {
        if constexpr (std::is_default_constructible_v<T>)
            return &Construct;
        else
            return nullptr;
    }
    // Null for a type that cannot be copied.
    static constexpr void (*CopyConstructOrNull())(void*, const void*)
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return &CopyConstruct;
        else
            return nullptr;
    }

    static constexpr MetaLifecycleTable kTable = {&New, &Delete, &Construct, CopyConstructOrNull(), &Destroy, nullptr};
};

// Polymorphic classes reached through a base: as MetaLifecycle, plus the
// most-derived description and address from the object's own virtuals
// GetMetaClassDescription() and GetObjectAddress().
template <class T>
struct MetaLifecyclePolymorphic : MetaLifecycle<T> {
    static void GetDynamicClassDescription(void** object, MetaClassDescription** description)
    {
        if (!object || !*object)
            return;
        T* typed = static_cast<T*>(*object);
        *description = typed->GetMetaClassDescription();
        *object = typed->GetObjectAddress();
    }

    static constexpr MetaLifecycleTable kTable = {&MetaLifecycle<T>::New,       &MetaLifecycle<T>::Delete,
                                                  &MetaLifecycle<T>::Construct, MetaLifecycle<T>::CopyConstructOrNull(),
                                                  &MetaLifecycle<T>::Destroy,   &GetDynamicClassDescription};
};

// Abstract interfaces (ContainerInterface and the like) and objects only their
// owner's code makes (on the tracked heap): never created through the
// description; Delete and Destroy run the destructor, the virtual one where
// there is one.
template <class T>
struct MetaLifecycleAbstract {
    static void* New() { return nullptr; }
    static void Delete(void* object)
    {
        if (!object)
            return;
        T* typed = static_cast<T*>(object);
        void* memory = object;
        if constexpr (std::is_polymorphic_v<T>)
            memory = dynamic_cast<void*>(typed);
        typed->~T();
        Heap::Free(memory);
    }
    static void Construct(void*) {}
    static void CopyConstruct(void*, const void*) {}
    static void Destroy(void* object)
    {
        if (object)
            static_cast<T*>(object)->~T();
    }

    static constexpr MetaLifecycleTable kTable = {&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

// Types whose objects only their owners' code creates (cache records): New
// gives null and Delete leaves the object alone. Construction, copies and
// destruction in place still work where the type allows them, so a value slot
// of the type is never left as raw bytes.
template <class T>
struct MetaLifecycleOwned {
    static void* New() { return nullptr; }
    static void Delete(void*) {}

    static constexpr MetaLifecycleTable kTable = {&New,
                                                  &Delete,
                                                  MetaLifecycle<T>::ConstructOrNull(),
                                                  MetaLifecycle<T>::CopyConstructOrNull(),
                                                  &MetaLifecycle<T>::Destroy,
                                                  nullptr};
};

// The classes with a block pool of their own (T::kBlockPool names it and gives
// its counts; the block size is sizeof(T), so a pool block always holds the object).
template <class T>
struct MetaLifecyclePooled {
    static void* New() { return TypeBlockPool<T>::New(); }
    static void Delete(void* object) { TypeBlockPool<T>::Delete(static_cast<T*>(object)); }

    static constexpr MetaLifecycleTable kTable = {&New,
                                                  &Delete,
                                                  &MetaLifecycle<T>::Construct,
                                                  MetaLifecycle<T>::CopyConstructOrNull(),
                                                  &MetaLifecycle<T>::Destroy,
                                                  nullptr};
};

// For templates that hold either kind of element (fixed arrays, ranges): the
// plain table when T owns nothing, the record table otherwise.
template <class T>
constexpr const MetaLifecycleTable* MetaLifecyclePlainOrRecord()
{
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>)
        return &MetaLifecyclePlain<T>::kTable;
    else
        return &MetaLifecycle<T>::kTable;
}
