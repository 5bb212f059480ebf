#pragma once

#include <type_traits>

#include "meta/GetMetaClassDescription.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "resource/Ptr.h"

// A member-function callback that holds its target through a counted pointer,
// so the target stays counted as long as the callback exists. It calls only
// while it has a target; an int value arrives as the int, any other value as
// the pointer to it (null when the caller passes none). Blocks come from the
// "Method1" pool like every Method1.
template <class C, class T>
class Method1<C, T, Ptr<C>> : public FunctionBase, public PooledCallbackStorage<Method1<C, T, Ptr<C>>> {
public:
    using Argument = std::conditional_t<std::is_same_v<T, int>, int, T*>;
    using Function = void (C::*)(Argument);
    static constexpr const char* kPoolTag = "Method1";

    Method1(const Ptr<C>& owner, Function function) : mpFunction(function), mOwner(owner) { mCallForm = 6; }

    void* GetTarget() const override { return mOwner.get(); }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const Method1*>(other);
        return same && same->mpFunction == mpFunction && same->mOwner == mOwner;
    }
    MetaClassDescription* GetArgumentDescription() const override
    {
        if constexpr (std::is_same_v<T, int>)
            return GetMetaClassDescription<int>();
        else
            return nullptr;
    }
    void SetTarget(void* target) override { mOwner = static_cast<C*>(target); }
    void Call(void* value, MetaClassDescription*) override
    {
        C* owner = mOwner.get();
        if (!owner || !mpFunction)
            return;
        // The member may delete this callback (a wake takes it off its list),
        // so nothing of the callback is read once it runs.
        (owner->*mpFunction)(ToArgument(value));
    }

    Function mpFunction;
    Ptr<C> mOwner;

private:
    static Argument ToArgument(void* value)
    {
        if constexpr (std::is_same_v<T, int>)
            return value ? *static_cast<int*>(value) : -1;
        else
            return static_cast<T*>(value);
    }
};
