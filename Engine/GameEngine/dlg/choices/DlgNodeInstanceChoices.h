#pragma once

#include <vector>

#include "dlg/runtime/DlgExecutor.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgPoolAllocator.h"

// The run time of a choices node: in its first live step it works out which
// choices are offered (visible, and leading to a node that acts), files one
// choice instance for each in the dialog instance's register and completes;
// the dialog moves on while the choices wait.
class DlgNodeInstanceChoices : public DlgNodeInstance {
public:
    DlgNodeInstanceChoices(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node);
    ~DlgNodeInstanceChoices() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    // The instance of a choice, pre-choice or post-choice of the node.
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& id) override;

    // From the run time's pools: the step lists its choices without the heap.
    using ChoiceIDs = std::vector<DlgObjID, DlgPoolAllocator<DlgObjID>>;

    // The ids of the node's visible choices, in set order.
    void CollectVisibleChoices(ChoiceIDs& ids);
    // Files a choice instance for each of the choices whose chain reaches an
    // acting node, with its presentation properties; tells the
    // choices-available callbacks when one has an input condition.
    void CreateChoiceInstances(const ChoiceIDs& ids);

private:
    // The sandbox the previews run on.
    DlgExecutor mEvaluator;
};
