#pragma once

#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgNodeInstanceOrganizer.h"

// Continues the dialog at a named node (in its node's dialog or another) or
// at the owner of its own chain: by a queued jump, by running the target's
// chain nested and returning (its nested executor acts on jumps and on
// returns), or by a return that ends the nested run it is in.
class DlgNodeInstanceJump : public DlgNodeInstance, public DlgNodeInstanceOrganizer {
public:
    DlgNodeInstanceJump(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node);
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    Ptr<DlgNodeInstance> GetActiveNodeInstance() override;
    void ChooseNext(DlgObjID& startId, int runMode, DlgObjID& childId, bool visitChild, bool markPassed,
                    Handle<Dlg>& dlg) override;

    // The target's id, or the null id (with a line saying why).
    DlgObjID ResolveTarget();
    // The node's other dialog when it loads, else the context's.
    Handle<Dlg> GetTargetDlg();
    // Whether the object exists and, when obeying, its node is visible.
    static bool IsNodeVisible(const Handle<Dlg>& dlg, const DlgObjID& id, const Ptr<DlgContext>& context, bool obey);
};
