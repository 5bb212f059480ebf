#pragma once

#include "animvalues/computed/ComputedValueBase.h"
#include "animvalues/computed/ComputedValueDerived.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationId.h"

// Operation 48, create a computed value. Its argument record: where the new
// computed value goes, and a value to start from (a T, or null).
struct CreateComputedValueRequest {
    ComputedValueBase* mpResult = nullptr;
    const void* mpInitialValue = nullptr;
};

// Operation 48 of value type T: a ComputedValueDerived<T> into mpResult. When
// the pool gives nothing the result is null and the answer is still 1.
template <class T>
MetaOpResult MetaOperation_CreateComputedValue(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<CreateComputedValueRequest*>(pUserData);
    if (request)
        request->mpResult = ComputedValueDerived<T>::Create(static_cast<const T*>(request->mpInitialValue));
    return eMetaOp_Succeed;
}

// What callers run for a type without operation 48: 0, the result untouched.
// Such a type cannot be mixed.
MetaOpResult MetaOperation_ReturnZero(void* pObj, MetaClassDescription* pClassDescription,
                                      MetaMemberDescription* pContextDescription, void* pUserData);

// A computed value of the type the description describes, through its
// operation 48; null when the type has none or the pool gave nothing.
ComputedValueBase* CreateComputedValue(MetaClassDescription* valueType, const void* initialValue = nullptr);

// Installs operation 48 on T's description (built first when needed) from one
// static entry per T; a description that already has an entry 48 keeps it.
template <class T>
void InstallComputedValueOperation()
{
    static MetaOperationDescription sEntry;
    GetMetaClassDescription<T>()->InstallSpecializedOperation(&sEntry, eMetaOpCreateComputedValue,
                                                              &MetaOperation_CreateComputedValue<T>);
}

// Operation 48 of the value types mixers blend: Vector3, Quaternion,
// Transform, float, int, bool, String, Color, PhonemeKey and Polar, in this
// order (AnimOrChore's, between Color and PhonemeKey, comes from animation
// playback, which owns the type). Runs once in the start-up
// registration, before the first description is built; the handle types get
// theirs with the handle mixers (RegisterHandleMixerMetaClasses), ScriptEnum
// with its own registration.
void RegisterComputedValueOperations();
