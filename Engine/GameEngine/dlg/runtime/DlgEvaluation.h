#pragma once

#include "dlg/runtime/DlgExecutor.h"

// The executor that answers evaluation questions outside any node: the
// manager while the node-graph system is on, else one of the run time's
// own with the manager's mode bits.
DlgExecutor& DlgGetEvaluationExecutor();

// DlgExecutor::LeadsToUnplayedNode on that executor.
bool DlgLeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const DlgNodeCriteria& criteria,
                            const DlgObjID& startId, const DlgObjID& childId, int depth, bool skipVisited);
