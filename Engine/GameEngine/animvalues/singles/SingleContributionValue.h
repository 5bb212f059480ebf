#pragma once

#include "animvalues/singles/SingleValue.h"

// A constant whose contribution is the caller's times a scale of its own (the
// navigation camera's field of view): it samples as SingleValue<T> with that
// contribution, so a scale of 0 makes it contribute nothing. It has no stored
// form of its own beyond its name and flags. Made for T = float.
template <class T>
class SingleContributionValue : public SingleValue<T> {
public:
    float mContributionScale = 1.0f;

    void ComputeValue(void* output, float time, const float* contribution) override
    {
        const float effective = (contribution ? *contribution : 1.0f) * mContributionScale;
        SingleValue<T>::ComputeValue(output, time, &effective);
    }
    MetaClassDescription* GetMetaClassDescription() override
    {
        return ::GetMetaClassDescription<SingleContributionValue<T>>();
    }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("SingleContributionValue");
        return name;
    }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        d->mLifecycle = &AnimatedValueLifecycle<SingleContributionValue>::kTable;
        d->AddMember(&sBase, "Baseclass_AnimationValueInterfaceBase", 0, eMetaMember_BaseClass,
                     &::GetMetaClassDescription<AnimationValueInterfaceBase>);
        return d;
    }
};
