#pragma once

#include "meta/GetMetaClassDescription.h"

// The node-graph dialog resource ("dlog"). Only its name and extension so
// far, so that handles to dialogs can be stored and read back by name; its
// objects cannot be made or loaded yet (docs/stand-ins.md).
class Dlg {
public:
    static const char* GetMetaTypeName() { return "Dlg"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
