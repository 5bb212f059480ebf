#pragma once

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaValueHolder.h"

// The holder of one property key's value: the value's description and the
// value, inline up to 28 bytes, in a heap block beyond.
class PropertyValue : public MetaValueHolder {
public:
    using MetaValueHolder::MetaValueHolder;

    static const char* GetMetaTypeName() { return "PropertyValue"; }
};

// No members and no operations: the getter stores the lifecycle table itself.
template <>
struct MetaClassDescriber<PropertyValue> {
    static void Describe(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<PropertyValue>::kTable;
    }
};
