#pragma once

#include <new>

#include "animvalues/computed/ComputedValueBase.h"
#include "animvalues/computed/ComputedValueRules.h"
#include "animvalues/ComputedValue.h"
#include "core/memory/BlockPool.h"
#include "core/memory/PoolForSize.h"

// The computed value of value type T: the ComputedValue<T> record behind the
// ComputedValueBase interface, in a block of the size-class pool that fits it
// (types of equal size share a pool, looked up once). Made only by Create;
// deleting it returns the block to that pool.
template <class T>
class ComputedValueDerived final : public ComputedValueBase, public ComputedValue<T> {
public:
    static constexpr const char* kPoolTag = "ComputedValueDerived";

    // A new computed value holding T's start values (the initial value, when
    // one is given and T copies it, in the value field). Null when the pool
    // gives nothing: callers test for it.
    static ComputedValueDerived* Create(const T* initial = nullptr)
    {
        return Construct(Pool()->Alloc(sizeof(ComputedValueDerived), kPoolTag), initial);
    }
    // Builds one in a block of Pool(); a null block gives null.
    static ComputedValueDerived* Construct(void* block, const T* initial)
    {
        return block ? new (block) ComputedValueDerived(initial) : nullptr;
    }
    static BlockPool* Pool()
    {
        static_assert(sizeof(ComputedValueDerived) <= BlockPool::kLargestSizeClass, "a size class holds it");
        return PoolForSize<sizeof(ComputedValueDerived)>::Get();
    }

    static void operator delete(void* block) { Pool()->Free(block); }

    void* GetValuePointer() override { return static_cast<ComputedValue<T>*>(this); }
    const void* GetValuePointer() const override { return static_cast<const ComputedValue<T>*>(this); }
    float HasContribution() const override { return ComputedValueRules<T>::HasContribution(*this); }
    void BlendInto(void* accumulator, float factor) const override
    {
        if (accumulator)
            ComputedValueRules<T>::Blend(*static_cast<T*>(accumulator), *this, factor);
    }
    void ApplyTo(void* current) const override
    {
        if (current)
            ApplyComputedValue(*static_cast<T*>(current), static_cast<const ComputedValue<T>&>(*this));
    }

private:
    explicit ComputedValueDerived(const T* initial)
    {
        ComputedValueRules<T>::Start(*this);
        if (initial && ComputedValueRules<T>::CopiesInitialValue())
            this->mValue = *initial;
    }
    ~ComputedValueDerived() override = default;

    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* where) noexcept { return where; }
};
