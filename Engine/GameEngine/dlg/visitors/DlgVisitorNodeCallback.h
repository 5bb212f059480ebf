#pragma once

#include <cstdint>

#include "containers/Callbacks.h"
#include "core/object/UID.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "meta/GetMetaClassDescription.h"

class DlgNode;

// What a node callback is given: the visited node and its instance's id.
struct DlgNodeAndInstanceID {
    DlgNode* mpNode = nullptr;
    int32_t mInstanceID = UID::InvalidID();

    static const char* GetMetaTypeName() { return "DlgNodeAndInstanceID"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description) { return description; }
};

// Calls its callbacks, in list order, with every visited node that still
// exists. A callback may remove itself from the list.
class DlgVisitorNodeCallback : public DlgContextVisitor {
public:
    ~DlgVisitorNodeCallback() override = default;
    void VisitInstance(Ptr<DlgInstance> instance) override;
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override;

    Callbacks mCallbacks;
};

using DlgVisitorNodeCallbackFactory = DlgContextVisitorFactoryOf<DlgVisitorNodeCallback>;
