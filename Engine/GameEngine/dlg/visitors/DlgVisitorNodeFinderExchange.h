#pragma once

#include "dlg/runtime/DlgContextVisitor.h"
#include "resource/Handle.h"

class DlgNodeExchange;

// Remembers the first exchange node a run reaches, with the dialog it was
// reached in, and halts the run there.
class DlgVisitorNodeFinderExchange : public DlgContextVisitor {
public:
    ~DlgVisitorNodeFinderExchange() override = default;
    void VisitInstance(Ptr<DlgInstance> instance) override;
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override;

    DlgNodeExchange* mpFound = nullptr;
    Handle<Dlg> mFoundDlg;
};

using DlgVisitorNodeFinderExchangeFactory = DlgContextVisitorFactoryOf<DlgVisitorNodeFinderExchange>;
