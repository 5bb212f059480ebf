#pragma once

#include <functional>
#include <set>

#include "containers/StdAllocator.h"
#include "containers/ContainerInterface.h"
#include "containers/ContainerTypeHooks.h"

// The engine's ordered set: the standard ordered set with pooled nodes. To
// reflection it is keyless: a sequence of elements in ascending order,
// addressed and named by position.
template <class T, class Less = std::less<T>>
class Set : public ContainerInterface, public std::set<T, Less, StdAllocator<T>> {
public:
    using Base = std::set<T, Less, StdAllocator<T>>;
    using typename Base::iterator;
    using typename Base::const_iterator;

    using Base::Base;
    Set() = default;
    Set(const Set& other) : ContainerInterface(other), Base(other) {}
    Set& operator=(const Set& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }

    bool Contains(const T& value) const { return Base::find(value) != Base::end(); }

    // ContainerInterface
    MetaClassDescription* GetContainerDataClassDescription() override { return ContainerTypeHooks<T>::GetDescription(); }
    int GetNumElements() const override { return static_cast<int>(Base::size()); }
    String GetElementName(int index) override { return IndexName(index); }
    // Past the end gives null; a negative index stays on the first element.
    void* GetElement(int index) override
    {
        auto it = Walk(index);
        // Elements are handed out for reading; changing one that takes part
        // in the order is the caller's fault, as with any set.
        return it == Base::end() ? nullptr : const_cast<T*>(&*it);
    }
    void RemoveElement(int index) override
    {
        if (index < 0)
            return;
        auto it = Walk(index);
        if (it != Base::end())
            Base::erase(it);
    }
    // Inserts at the element's ordered place; an equal element already present
    // keeps the set unchanged. Index, key and description play no part.
    void InsertElement(int, const void*, const void* value, MetaClassDescription*) override
    {
        if (value)
            Base::insert(*static_cast<const T*>(value));
        else
            Base::insert(T());
    }
    void SetElement(int, const void*, const void*, MetaClassDescription*) override {}

    // Reflection operations, defined with the container descriptions in meta/.
    VELMORA_CONTAINER_META_OP(MetaOperation_Serialize);

private:
    iterator Walk(int index)
    {
        auto it = Base::begin();
        for (int i = 0; i < index && it != Base::end(); ++i)
            ++it;
        return it;
    }
};
