#pragma once

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

// A text area a text filter reads: its words, nothing else. Only its
// description is used (tools and stored settings name the type).
struct FilterArea {
    String mText;

    static const char* GetMetaTypeName() { return "FilterArea"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
