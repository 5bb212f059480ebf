#pragma once

#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

// The words a text filter looks for. Only its description is used (tools
// and stored settings name the type).
struct StringFilter {
    Set<String> mFilterStrings;

    static const char* GetMetaTypeName() { return "StringFilter"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
