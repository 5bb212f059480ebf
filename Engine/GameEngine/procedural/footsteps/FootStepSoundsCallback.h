#pragma once

#include "containers/DCArray.h"
#include "meta/ContainerDescriptions.h"
#include "propertyset/KeyCallbackTarget.h"
#include "resource/HandleBase.h"

// The callback of the sound list key. The key holds an array of sound
// handles whose type belongs to the sound system, above this library: the
// sound system names the type, and the handles are taken through the array's
// container interface.
template <class C>
class FootStepSoundsCallback : public GuardedKeyCallback {
public:
    using Function = void (C::*)(const DCArray<HandleBase>&);

    FootStepSoundsCallback(C* target, Function function, MetaClassDescription* arrayType)
        : GuardedKeyCallback(static_cast<const KeyCallbackTarget*>(target)), mpTarget(target), mpFunction(function),
          mpArrayType(arrayType)
    {
        mCallForm = 7;
    }

    void* GetTarget() const override { return mpTarget; }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const FootStepSoundsCallback*>(other);
        return same && same->mpTarget == mpTarget && same->mpFunction == mpFunction;
    }
    MetaClassDescription* GetArgumentDescription() const override { return mpArrayType; }
    void SetTarget(void* target) override
    {
        mpTarget = static_cast<C*>(target);
        Rebind(mpTarget ? static_cast<const KeyCallbackTarget*>(mpTarget) : nullptr);
    }
    void DropTarget() override { mpTarget = nullptr; }
    // A value of another type is never passed on.
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (!mpTarget || !value || !mpArrayType || valueDescription != mpArrayType)
            return;
        auto* array = static_cast<ContainerInterface*>(
            valueDescription->CastToBaseClass(value, GetMetaClassDescription<ContainerInterface>()));
        if (!array)
            return;
        DCArray<HandleBase> handles;
        for (int i = 0; i < array->GetNumElements(); ++i)
            if (const void* element = array->GetElement(i))
                handles.Add(*static_cast<const HandleBase*>(element));
        (mpTarget->*mpFunction)(handles);
    }

private:
    C* mpTarget;
    Function mpFunction;
    MetaClassDescription* mpArrayType;
};
