#pragma once

#include "dlg/runtime/DlgInstances.h"

// Withdraws every choice its dialog instance offers, in a live run.
class DlgNodeInstanceCancelChoices : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
};
