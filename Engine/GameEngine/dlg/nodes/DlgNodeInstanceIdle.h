#pragma once

#include "dlg/runtime/DlgInstances.h"

// Sets an idle on a slot of the dialog's idle group (named after the
// context) in a live run, and never waits for it.
class DlgNodeInstanceIdle : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
};
