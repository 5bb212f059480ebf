#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <new>

#include "containers/ContainerInterface.h"
#include "core/memory/Heap.h"
#include "core/memory/StdAllocator.h"
#include "core/seams/MetaTypeSeam.h"

// The engine's ordered map: the standard ordered map with pooled nodes, seen by
// reflection and scripts through ContainerInterface. Indexes count entries in
// ascending key order.
template <class K, class V, class Less = std::less<K>>
class Map : public ContainerInterface, public std::map<K, V, Less, StdAllocator<std::pair<const K, V>>> {
public:
    using Base = std::map<K, V, Less, StdAllocator<std::pair<const K, V>>>;
    using typename Base::const_iterator;
    using typename Base::iterator;

    using Base::Base;
    Map() = default;
    Map(const Map& other) : ContainerInterface(other), Base(other) {}
    Map& operator=(const Map& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }

    // The value under the key, or null when the key is absent.
    V* Find(const K& key)
    {
        auto it = Base::find(key);
        return it == Base::end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const
    {
        auto it = Base::find(key);
        return it == Base::end() ? nullptr : &it->second;
    }

    // ContainerInterface
    MetaClassDescription* GetContainerDataClassDescription() override
    {
        return MetaTypeSeam<V>::Get().GetDescription();
    }
    MetaClassDescription* GetContainerKeyClassDescription() override { return MetaTypeSeam<K>::Get().GetDescription(); }
    int GetNumElements() const override { return static_cast<int>(Base::size()); }
    bool IsKeyed() const override { return true; }

    // Past the end gives the empty text; the key is named through its type's
    // ToString (the empty text when the type has none).
    String GetElementName(int index) override
    {
        auto it = Walk(index);
        return it == Base::end() ? String() : KeyName(it->first);
    }
    void* GetElement(int index) override
    {
        auto it = Walk(index);
        return it == Base::end() ? nullptr : &it->second;
    }
    const void* GetKey(int index) override
    {
        auto it = Walk(index);
        return it == Base::end() ? nullptr : &it->first;
    }

    // The cell holds the current entry's position, so a walk is linear.
    void* CreateIterator() override
    {
        void* cell = Heap::Alloc(sizeof(iterator));
        if (cell)
            new (cell) iterator(Base::begin());
        return cell;
    }
    bool IteratorNext(void* cell) override
    {
        if (!cell)
            return false;
        iterator& it = *static_cast<iterator*>(cell);
        if (it != Base::end())
            ++it;
        if (it != Base::end())
            return true;
        it.~iterator();
        Heap::Free(cell);
        return false;
    }
    String GetIteratorElementName(void* cell) override
    {
        iterator* it = Current(cell);
        return it ? KeyName((*it)->first) : String();
    }
    void* GetIteratorElement(void* cell) override
    {
        iterator* it = Current(cell);
        return it ? &(*it)->second : nullptr;
    }
    const void* GetIteratorKey(void* cell) override
    {
        iterator* it = Current(cell);
        return it ? &(*it)->first : nullptr;
    }

    // Maps keep their entries: clearing and reserving through the interface
    // do nothing.
    void AllocateElements(int) override {}
    void ClearElements() override {}

    void RemoveElement(int index) override
    {
        if (index < 0)
            return;
        auto it = Walk(index);
        if (it != Base::end())
            Base::erase(it);
    }
    void InsertElement(int index, const void* key, const void* value, MetaClassDescription* valueDescription) override
    {
        SetElement(index, key, value, valueDescription);
    }
    // Stores the value under the key, adding the key when absent; a null value
    // stores the default value. A null key has nothing to store under.
    void SetElement(int, const void* key, const void* value, MetaClassDescription*) override
    {
        if (!key)
            return;
        V& slot = (*this)[*static_cast<const K*>(key)];
        if (value)
            slot = *static_cast<const V*>(value);
        else
            slot = V();
    }

    // Reflection operations, defined with the container descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_Serialize);
    VELMORA_CONTAINER_META_OP(MetaOperation_ObjectState);
    VELMORA_CONTAINER_META_OP(MetaOperation_Equivalence);

private:
    iterator Walk(int index) { return StepFromFirst(static_cast<Base&>(*this), index); }
    iterator* Current(void* cell)
    {
        iterator* it = static_cast<iterator*>(cell);
        return it && *it != Base::end() ? it : nullptr;
    }
    static String KeyName(const K& key)
    {
        String name;
        MetaTypeSeam<K>::Get().ToString(key, name);
        return name;
    }
};
