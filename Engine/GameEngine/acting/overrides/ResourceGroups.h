#pragma once

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"

// The "Resource Groups" override: a number per resource-group name, stored as
// its one map.
struct ResourceGroups {
    Map<String, float> mGroups;

    static const char* GetMetaTypeName() { return "ResourceGroups"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
