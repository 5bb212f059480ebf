#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaTypeName.h"

// An animated value of the value type T: the typed classes derive from it.
// On its own it samples nothing (ComputeValue leaves the record untouched).
// T's description must be visible where an instance is used.
template <class T>
class AnimatedValueInterface : public AnimationValueInterfaceBase {
public:
    using ValueType = T;

    MetaClassDescription* GetValueType() override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void*, float, const float*) override {}
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<AnimatedValueInterface<T>>();
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("AnimatedValueInterface");
        return name;
    }

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        d->mLifecycle = &MetaLifecyclePolymorphic<AnimatedValueInterface<T>>::kTable;
        d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimationValueInterfaceBase>);
        return d;
    }
};
