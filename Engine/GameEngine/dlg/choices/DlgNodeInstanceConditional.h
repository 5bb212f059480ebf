#pragma once

#include "containers/Map.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgNodeInstanceOrganizer.h"

// The run-time object of one case of a conditional node.
class DlgConditionalCaseInstance : public DlgChildInstance {
public:
    using DlgChildInstance::DlgChildInstance;
};

// Runs the chain of the first case, in the node's order, whose conditions
// hold, nested, and keeps control until it ends; with none it completes at
// once and the dialog goes on along the node's next link.
class DlgNodeInstanceConditional : public DlgNodeInstance, public DlgNodeInstanceOrganizer {
public:
    using DlgNodeInstance::DlgNodeInstance;
    ~DlgNodeInstanceConditional() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    // Also builds the case instances.
    void Init() override;
    int Update() override;
    Ptr<DlgNodeInstance> GetActiveNodeInstance() override;
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& id) override;
    // Stops the nested run, then finishes.
    void Stop() override;
    DlgInstance* GetActiveSubInstance() override;
    // The case that would be taken now, without taking it.
    bool GetActiveChildID(DlgObjID& id) override;
    void ChooseNext(DlgObjID& startId, int runMode, DlgObjID& childId, bool visitChild, bool markPassed,
                    Handle<Dlg>& dlg) override;

    void BuildCaseInstances();
    bool IsCaseVisible(const DlgObjID& caseId);

private:
    void Choose(DlgObjID& startId, DlgObjID& childId, bool visitChild, bool markPassed, Handle<Dlg>* dlg);

    Map<DlgObjID, Ptr<DlgConditionalCaseInstance>, DlgObjIDLess> mCases;
};
