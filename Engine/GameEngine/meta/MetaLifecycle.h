#pragma once

#include <new>
#include <type_traits>

#include "core/memory/Heap.h"
#include "core/memory/TypeBlockPool.h"
#include "meta/MetaClassDescription.h"

// The lifecycle tables a type description points to. Objects created through
// a description come from the tracked heap (or the class's own block pool), so
// Delete gives the memory back to where New took it.

// Most types: New and Delete on the tracked heap, placement construction,
// destruction in place. Scalars are value-initialized (zero).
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

// Abstract interfaces (ContainerInterface and the like): never created alone;
// Delete and Destroy go through the virtual destructor.
template <class T>
struct MetaLifecycleAbstract {
    static void* New() { return nullptr; }
    static void Delete(void* object)
    {
        if (!object)
            return;
        T* typed = static_cast<T*>(object);
        void* memory = dynamic_cast<void*>(typed);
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

// Types whose objects only their owners' code creates: New gives null and
// Delete leaves the object alone; copies and destruction in place still work.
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
