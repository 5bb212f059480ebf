#pragma once

#include "dlg/runtime/DlgInstances.h"

// Runs its node's rule once, in a live run: the actions when the rule
// holds, else the else-actions. Evaluations only count it (run mode 3) or
// pass it by.
class DlgNodeInstanceLogic : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
};
