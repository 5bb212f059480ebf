#pragma once

#include <cstdint>

#include "dialog/elements/DialogBase.h"
#include "dlg/ids/DlgDescribe.h"
#include "meta/MetaLifecycle.h"

// The lifecycle of an element kind: made through its description only when
// Makes (the others are made by their resource), copied only when Copies;
// deleted through the virtual destructor; its dynamic class from its own
// virtuals.
template <class T, bool Makes, bool Copies>
struct DialogElementLifecycle {
    static void* New() { return Makes ? MetaLifecycle<T>::New() : nullptr; }
    static void Construct(void* address)
    {
        if constexpr (Makes)
            MetaLifecycle<T>::Construct(address);
    }
    static void CopyConstruct(void* address, const void* source)
    {
        if constexpr (Copies)
            MetaLifecycle<T>::CopyConstruct(address, source);
    }
    static constexpr MetaLifecycleTable kTable = {
        &New,           &MetaLifecycle<T>::Delete,  &Construct,
        &CopyConstruct, &MetaLifecycle<T>::Destroy, &DlgAbstractLifecycle<DialogBase>::GetDynamicClassDescription};
};

// The base part's row, first in every kind's record.
template <class T>
MetaMemberRow DialogBaseRow()
{
    return {"Baseclass_DialogBase", DlgBaseOffset<T, DialogBase>(), eMetaMember_BaseClass,
            &::GetMetaClassDescription<DialogBase>};
}
