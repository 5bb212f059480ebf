#pragma once

#include <new>

#include "dlg/runtime/DlgConditionInstance.h"

class DlgConditionSet;

// The run-time state of a condition set: one instance per condition, in the
// set's order, all active from construction (time conditions start timing
// then). Met when every condition is met; an empty set is met. The
// instances live side by side in the set instance itself (a few), or in one
// pooled block beside it: the frame's walk over waiting choices reads them
// in order, with no pointer to follow per condition.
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

    int GetNumConditionInstances() const { return mCount; }
    DlgConditionInstance* GetConditionInstance(int index) const { return At(index); }

private:
    static constexpr int kInlineSlots = 3;

    DlgConditionInstance* At(int index) const
    {
        return std::launder(reinterpret_cast<DlgConditionInstance*>(mpSlots[index].mBytes));
    }
    // Destroys the instances made so far and lets go of a pooled block.
    void DestroyAll();

    DlgConditionInstanceSlot* mpSlots = mInline;
    int mCount = 0;
    int mCapacity = kInlineSlots;
    DlgConditionInstanceSlot mInline[kInlineSlots];
};
