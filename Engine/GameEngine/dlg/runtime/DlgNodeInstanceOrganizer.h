#pragma once

#include "dlg/runtime/DlgExecutor.h"

// The nested-run engine of the conditional, jump and sequence kinds: the
// kind chooses a chain, which runs as a nested dialog instance in the
// organizer's own executor on a copy of the node instance (same id, state,
// queue and visitors), so transitions inside the chain are acted on by the
// outermost instance. The node keeps control until the nested run ends.
class DlgNodeInstanceOrganizer {
public:
    DlgNodeInstanceOrganizer() = default;
    DlgNodeInstanceOrganizer(const DlgNodeInstanceOrganizer&) = delete;
    DlgNodeInstanceOrganizer& operator=(const DlgNodeInstanceOrganizer&) = delete;
    virtual ~DlgNodeInstanceOrganizer();

    // Sets the start id of the chain to run (the null id for none), the
    // child chosen (or the null id), and may change the dialog. With
    // visitChild the chosen child's instance is shown to the visitors once;
    // with markPassed it is marked executed.
    virtual void ChooseNext(DlgObjID& startId, int runMode, DlgObjID& childId, bool visitChild, bool markPassed,
                            Handle<Dlg>& dlg) = 0;

    // One step of the node instance: the node's new state.
    int Update(DlgNodeInstance& node);

    DlgExecutor& GetNestedExecutor() { return mExecutor; }
    // The nested instance while one runs.
    DlgInstance* GetNestedInstance() const;
    // The active node instance of the nested instance's node, if any.
    Ptr<DlgNodeInstance> GetNestedActiveNodeInstance() const;

private:
    DlgExecutor mExecutor;
};
