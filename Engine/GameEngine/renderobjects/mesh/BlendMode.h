#pragma once

#include "meta/EnumBase.h"

// A blend mode as a reflected enumeration: -1 "Default" (the triangle set
// keeps its own mode), then the ten alpha modes 0 to 9. Held by the meshes'
// "Alpha Mode" texture keys.
struct BlendMode : EnumBase {
    int mVal = -1;

    static constexpr const char* kEnumMessageName = "BlendMode";
    static const char* GetMetaTypeName() { return "BlendMode"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
