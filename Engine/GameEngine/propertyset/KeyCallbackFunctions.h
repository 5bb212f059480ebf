#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "core/memory/BlockPool.h"
#include "core/memory/Heap.h"
#include "core/object/FunctionBase.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/KeyCallbackTarget.h"

// The callback families that watch property keys: Function1 calls a plain
// function, Method1 a member function of an object. Both take their blocks
// from the size-class pools.

template <class Derived>
struct PooledCallbackStorage {
    static void* operator new(size_t size)
    {
        BlockPool* pool = BlockPool::GetPoolForSize(size);
        void* block = pool ? pool->Alloc(size, Derived::kPoolTag) : Heap::Alloc(size);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block, size_t size)
    {
        if (!block)
            return;
        BlockPool* pool = BlockPool::GetPoolForSize(size);
        if (pool)
            pool->Free(block);
        else
            Heap::Free(block);
    }
};

// Arg is T (the value is passed as a copy) or const T& (by address).
template <class Arg>
class Function1 : public FunctionBase, public PooledCallbackStorage<Function1<Arg>> {
public:
    using T = std::remove_cvref_t<Arg>;
    using Function = void (*)(Arg);
    static constexpr const char* kPoolTag = "Function1";

    explicit Function1(Function function) : mpFunction(function) { mCallForm = std::is_reference_v<Arg> ? 4 : 1; }

    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const Function1*>(other);
        return same && same->mpFunction == mpFunction;
    }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<T>(); }
    // A value of another type than the function takes is never passed on.
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (value && mpFunction && valueDescription == GetMetaClassDescription<T>())
            mpFunction(*static_cast<T*>(value));
    }

    Function mpFunction;
};

// C must derive from KeyCallbackTarget: its destructor removes the callback
// from the set that holds it. Holder is how the callback keeps its target:
// this form holds a plain pointer guarded by the target; other holders
// (Ptr<C>) are specializations where they are used.
template <class C, class Arg, class Holder = C*>
class Method1 : public GuardedKeyCallback, public PooledCallbackStorage<Method1<C, Arg>> {
public:
    static_assert(std::is_base_of_v<KeyCallbackTarget, C>, "a callback target must be a KeyCallbackTarget");
    using T = std::remove_cvref_t<Arg>;
    using Function = void (C::*)(Arg);
    static constexpr const char* kPoolTag = "Method1";

    Method1(C* target, Function function)
        : GuardedKeyCallback(static_cast<const KeyCallbackTarget*>(target)), mpFunction(function), mpTarget(target)
    {
        mCallForm = std::is_reference_v<Arg> ? 7 : 6;
    }
    ~Method1() override { mpTarget = nullptr; }

    void* GetTarget() const override { return mpTarget; }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const Method1*>(other);
        return same && same->mpFunction == mpFunction && same->mpTarget == mpTarget;
    }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<T>(); }
    void SetTarget(void* target) override
    {
        mpTarget = static_cast<C*>(target);
        Rebind(mpTarget ? static_cast<const KeyCallbackTarget*>(mpTarget) : nullptr);
    }
    void DropTarget() override { mpTarget = nullptr; }
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (mpTarget && value && mpFunction && valueDescription == GetMetaClassDescription<T>())
            (mpTarget->*mpFunction)(*static_cast<T*>(value));
    }

    Function mpFunction;
    C* mpTarget;
};
