#pragma once

#include <memory>
#include <vector>

#include "dlg/runtime/DlgConditionInstance.h"

class DlgConditionSet;

// The run-time state of a condition set: one instance per condition, in the
// set's order, all active from construction (time conditions start timing
// then). Met when every condition is met; an empty set is met.
class DlgConditionSetInstance {
public:
    explicit DlgConditionSetInstance(DlgConditionSet* set);
    DlgConditionSetInstance(const DlgConditionSetInstance&) = delete;
    DlgConditionSetInstance& operator=(const DlgConditionSetInstance&) = delete;
    virtual ~DlgConditionSetInstance();

    // Stops at the first condition not met.
    bool Evaluate(const Ptr<DlgContext>& context);
    // The id of the set's input condition (the last one when there are
    // several, with a warning); false and -1 without one.
    bool GetInputInstance(int& outId) const;
    void PauseConditions();
    void ResumeConditions();

    int GetNumConditionInstances() const { return int(mConditionInstances.size()); }
    DlgConditionInstance* GetConditionInstance(int index) const { return mConditionInstances[index].get(); }

protected:
    std::vector<std::unique_ptr<DlgConditionInstance>> mConditionInstances;
};
