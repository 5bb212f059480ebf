#pragma once

#include "dlg/kinds/DlgNodeKind.h"

// Marks a place in a chain; what it does lies in its run-time instance.
class DlgNodeMarker : public DlgNodeKind<DlgNodeMarker> {
public:
    static constexpr int kType = 17;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Marker";

    static const char* GetMetaTypeName() { return "DlgNodeMarker"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        return DescribeDlgNodeFirst<DlgNodeMarker>(description);
    }
};
