#pragma once

#include "containers/DCArray.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/run/DialogBaseInstance.h"

class DialogBranchInstance;

// One dialog of a run: a stack of branch instances, the top one playing. A
// jump pushes its target over the branch it leaves; leaving a branch pops it
// and re-enters the one below; the dialog is finished when the stack is
// empty or an exit trigger ends it. A branch's chores play 20 above the one
// below it (the first 20 above the dialog's). Main thread only.
class DialogDialogInstance : public DialogBaseInstance<DialogDialog> {
public:
    static constexpr int kBranchPriorityStep = 20;

    // An empty start branch name is the dialog's start branch; one not
    // found leaves the stack empty.
    DialogDialogInstance(const Ptr<DialogDialog>& dialog, const String& name, int runId, int priority,
                         const String& startBranchName);
    // Stops its chore and deletes the branch instances.
    ~DialogDialogInstance() override;

    void Pause() override;
    void Resume() override;

    // Starts (or after a continue, goes on with) the top branch; finishes
    // without one.
    void Begin();
    void Update();
    // The stack becomes that branch alone (empty when there is none of the
    // name); nothing is begun.
    void SetBranch(const String& branchName);
    DialogBranchInstance* GetTopBranchInstance() const;
    int GetBranchDepth() const { return mBranches.GetSize(); }
    DialogBranchInstance* GetBranchInstance(int depth) const;
    bool IsFinished() const { return mbFinished; }
    void EndCurrentExchange();

private:
    void Push(const Ptr<DialogBranch>& branch);
    void Pop();
    void Finish();
    void DeleteBranches();

    DCArray<DialogBranchInstance*> mBranches;
    bool mbFinished = false;
};
