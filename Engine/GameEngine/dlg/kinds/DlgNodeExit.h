#pragma once

#include "dlg/kinds/DlgNodeKind.h"

// Ends the dialog. All it does lies in its run-time instance.
class DlgNodeExit : public DlgNodeKind<DlgNodeExit> {
public:
    static constexpr int kType = 5;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Exit";

    static const char* GetMetaTypeName() { return "DlgNodeExit"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        return DescribeDlgNodeFirst<DlgNodeExit>(description);
    }
};
