#pragma once

#include <functional>
#include <new>
#include <set>

#include "containers/ContainerInterface.h"
#include "core/memory/Heap.h"
#include "core/memory/StdAllocator.h"
#include "core/seams/MetaTypeSeam.h"

// The engine's ordered set: the standard ordered set with pooled nodes. To
// reflection it is keyless: a sequence of elements in ascending order,
// addressed and named by position.
template <class T, class Less = std::less<T>>
class Set : public ContainerInterface, public std::set<T, Less, StdAllocator<T>> {
public:
    using Base = std::set<T, Less, StdAllocator<T>>;
    using typename Base::const_iterator;
    using typename Base::iterator;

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
    MetaClassDescription* GetContainerDataClassDescription() override
    {
        return MetaTypeSeam<T>::Get().GetDescription();
    }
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
    // The cell keeps the position beside the index, so a walk through the
    // interface is linear rather than a fresh walk from the first element
    // for every step.
    void* CreateIterator() override
    {
        void* cell = Heap::Alloc(sizeof(Cell));
        if (cell)
            new (cell) Cell{Base::begin(), 0};
        return cell;
    }
    bool IteratorNext(void* iterator) override
    {
        Cell* cell = static_cast<Cell*>(iterator);
        if (!cell)
            return false;
        if (cell->mPosition != Base::end()) {
            ++cell->mPosition;
            ++cell->mIndex;
        }
        if (cell->mPosition != Base::end())
            return true;
        cell->~Cell();
        Heap::Free(cell);
        return false;
    }
    String GetIteratorElementName(void* iterator) override
    {
        return iterator ? IndexName(static_cast<Cell*>(iterator)->mIndex) : String();
    }
    void* GetIteratorElement(void* iterator) override
    {
        Cell* cell = static_cast<Cell*>(iterator);
        return cell && cell->mPosition != Base::end() ? const_cast<T*>(&*cell->mPosition) : nullptr;
    }
    const void* GetIteratorKey(void*) override { return nullptr; }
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
    struct Cell {
        iterator mPosition;
        int mIndex;
    };

    iterator Walk(int index) { return StepFromFirst(static_cast<Base&>(*this), index); }
};
