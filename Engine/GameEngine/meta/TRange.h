#pragma once

#include <cstddef>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaTypeName.h"

// A closed range: a value lies in it when min <= value <= max. Both bounds
// start at 0.
template <class T>
struct TRange {
    T min{};
    T max{};

    bool Contains(const T& value) const { return !(value < min) && !(max < value); }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("TRange");
        return name;
    }
    // Written member by member without size blocks, like the small values.
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        d->mFlags |= eMetaClass_NoSizeBlock | eMetaClass_BuiltInValue;
        d->mLifecycle = MetaLifecyclePlainOrRecord<TRange>();
        d->AddMember(&sMembers[0], "min", offsetof(TRange, min), 0, &GetMetaClassDescription<T>);
        d->AddMember(&sMembers[1], "max", offsetof(TRange, max), 0, &GetMetaClassDescription<T>);
        return d;
    }
};
