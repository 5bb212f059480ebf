#pragma once

#include "dlg/runtime/DlgConditionSetInstance.h"
#include "dlg/runtime/DlgInstances.h"

// Keeps control in a live run until every condition of its node holds;
// pausing the dialog pauses its time conditions.
class DlgNodeInstanceWait : public DlgNodeInstance, public DlgConditionSetInstance {
public:
    DlgNodeInstanceWait(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node);
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    void Pause() override { PauseConditions(); }
    void Resume() override { ResumeConditions(); }
};
