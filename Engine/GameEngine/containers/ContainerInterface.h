#pragma once

#include <cstddef>

#include "containers/ContainerMetaOperation.h"
#include "core/text/String.h"

// The virtual interface through which reflection, serialization and scripts
// count, walk, read and edit any container without knowing its element type.
//
// Walking protocol: ask GetNumElements first and create an iterator only for a
// positive count; read through the iterator, then call IteratorNext until it
// returns false. The call that returns false has released the iterator.
class ContainerInterface {
public:
    ContainerInterface() = default;
    // The interface holds no state; copies and assignments leave everything to
    // the derived container.
    ContainerInterface(const ContainerInterface&) {}
    ContainerInterface& operator=(const ContainerInterface&) { return *this; }
    virtual ~ContainerInterface() = default;

    // Containers created on their own live on the tracked heap, so deleting
    // one through the interface returns it there.
    static void* operator new(size_t size);
    static void operator delete(void* p);
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    virtual MetaClassDescription* GetContainerDataClassDescription() = 0;
    virtual int GetNumElements() const = 0;
    virtual String GetElementName(int index) = 0;
    virtual void* GetElement(int index) = 0;
    virtual void* CreateIterator();
    virtual bool IteratorNext(void* iterator);
    virtual String GetIteratorElementName(void* iterator);
    virtual void* GetIteratorElement(void* iterator);
    virtual const void* GetIteratorKey(void* iterator);
    virtual bool IsKeyed() const;
    virtual const void* GetKey(int index);
    virtual MetaClassDescription* GetContainerKeyClassDescription();
    virtual void AllocateElements(int count);
    virtual void ClearElements();
    virtual void RemoveElement(int index) = 0;
    virtual void InsertElement(int index, const void* key, const void* value,
                               MetaClassDescription* valueDescription) = 0;
    virtual void SetElement(int index, const void* key, const void* value, MetaClassDescription* valueDescription) = 0;

    // Reflection operations written once against this interface. Reflection
    // sits above the containers, so they are defined with the container
    // descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_ScriptLock);
    VELMORA_CONTAINER_META_OP(MetaOperation_ScriptUnlock);
    VELMORA_CONTAINER_META_OP(MetaOperation_CollectTyped);
    VELMORA_CONTAINER_META_OP(MetaOperation_ObjectState);
    VELMORA_CONTAINER_META_OP(MetaOperation_FromString);
    VELMORA_CONTAINER_META_OP(MetaOperation_ToString);
    VELMORA_CONTAINER_META_OP(MetaOperation_ConvertFrom);

protected:
    // The decimal text of an index, as arrays, sets and deques name elements.
    static String IndexName(int index);
    // Steps `index` places from the first element of an ordered container,
    // stopping at the end; a negative index stays on the first element.
    template <class C>
    static auto StepFromFirst(C& container, int index)
    {
        auto it = container.begin();
        for (int i = 0; i < index && it != container.end(); ++i)
            ++it;
        return it;
    }
    // Index cells of the default iterator: one int on the tracked heap.
    static int* CellIndex(void* iterator) { return static_cast<int*>(iterator); }
};
