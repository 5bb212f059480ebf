#pragma once

#include "dlg/kinds/DlgNodeKind.h"

// Cancels the choices on offer; its group says which (the run time reads it).
class DlgNodeCancelChoices : public DlgNodeKind<DlgNodeCancelChoices> {
public:
    static constexpr int kType = 15;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Cancel Choices";

    static const char* GetMetaTypeName() { return "DlgNodeCancelChoices"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mCancelGroup = 1;
};
