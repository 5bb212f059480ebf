#pragma once

#include <vector>

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/ids/DlgObjIDAndDlg.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/runtime/DlgPoolAllocator.h"

// Collects the visited nodes that pass its criteria, in visiting order (a
// node visited twice is there twice). With stop-at-match it also asks the
// run to halt after the node it found. The list's storage comes from the
// run time's pools: a trial run finds its nodes without the heap.
class DlgVisitorNodeFinderCrit : public DlgContextVisitor {
public:
    explicit DlgVisitorNodeFinderCrit(bool stopAtMatch = true) : mbStopAtMatch(stopAtMatch) {}
    ~DlgVisitorNodeFinderCrit() override = default;
    void VisitInstance(Ptr<DlgInstance> instance) override;
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override;

    DlgNodeCriteria mCriteria;
    std::vector<DlgObjIDAndDlg, DlgPoolAllocator<DlgObjIDAndDlg>> mResults;
    bool mbStopAtMatch;
};

using DlgVisitorNodeFinderCritFactory = DlgContextVisitorFactoryOf<DlgVisitorNodeFinderCrit>;
