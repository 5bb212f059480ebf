#pragma once

#include <deque>

#include "containers/ContainerInterface.h"
#include "core/memory/StdAllocator.h"
#include "core/seams/MetaTypeSeam.h"

// The engine's double-ended queue with pooled blocks, counted, read, appended
// to and trimmed through ContainerInterface. Indexes count from the front.
template <class T>
class Deque : public ContainerInterface, public std::deque<T, StdAllocator<T>> {
public:
    using Base = std::deque<T, StdAllocator<T>>;

    using Base::Base;
    Deque() = default;
    Deque(const Deque& other) : ContainerInterface(other), Base(other) {}
    Deque& operator=(const Deque& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }

    // ContainerInterface
    MetaClassDescription* GetContainerDataClassDescription() override
    {
        return MetaTypeSeam<T>::Get().GetDescription();
    }
    int GetNumElements() const override { return static_cast<int>(Base::size()); }
    String GetElementName(int index) override { return IndexName(index); }
    // An index of zero or less gives the front element; past the end, null.
    void* GetElement(int index) override
    {
        if (Base::empty())
            return nullptr;
        if (index <= 0)
            return &Base::front();
        return static_cast<size_t>(index) < Base::size() ? &(*this)[static_cast<size_t>(index)] : nullptr;
    }
    void RemoveElement(int index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= Base::size())
            return;
        Base::erase(Base::begin() + index);
    }
    // Appends at the back; index, key and description play no part.
    void InsertElement(int, const void*, const void* value, MetaClassDescription*) override
    {
        if (value)
            Base::push_back(*static_cast<const T*>(value));
        else
            Base::push_back(T());
    }
    void SetElement(int, const void*, const void*, MetaClassDescription*) override {}
};
