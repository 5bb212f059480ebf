#pragma once

#include "dlg/conditions/DlgConditionSet.h"
#include "dlg/kinds/DlgNodeKind.h"

// Waits until its conditions hold. Stored as its node part, then its
// conditions.
class DlgNodeWait : public DlgNodeKind<DlgNodeWait>, public DlgConditionSet {
public:
    static constexpr int kType = 13;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Wait";

    // Through either base: the node's own description and whole object.
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<DlgNodeWait>(); }
    void* GetObjectAddress() override { return this; }

    static const char* GetMetaTypeName() { return "DlgNodeWait"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
