/*
 * Plays one dialog by stepping the branch on top of a stack and turning what that branch reports
 * into pushes and pops. Begin enters the top branch or, on an empty stack, finishes. It also runs
 * after a pop or a jump, so the next branch starts within the same Update. Branch instances are
 * owned here, so a pointer to one must not be used after Pop, Finish or SetBranch.
 */
#include "dialog/run/DialogDialogInstance.h"

#include "core/console/ConsoleBase.h"
#include "dialog/run/DialogBranchInstance.h"

DialogDialogInstance::DialogDialogInstance(const Ptr<DialogDialog>& dialog, const String& name, int runId, int priority,
                                           const String& startBranchName)
    : DialogBaseInstance(dialog, name, runId, priority)
{
    if (!mpElement)
        return;
    const Ptr<DialogBranch> start =
        startBranchName.empty() ? mpElement->GetStartBranch() : mpElement->FindBranch(startBranchName);
    if (start)
        Push(start);
}

DialogDialogInstance::~DialogDialogInstance()
{
    StopBackgroundChore();
    DeleteBranches();
}

void DialogDialogInstance::DeleteBranches()
{
    // Top first, each out of the stack before it goes.
    while (!mBranches.IsEmpty()) {
        DialogBranchInstance* top = mBranches[mBranches.GetSize() - 1];
        mBranches.RemoveElement(mBranches.GetSize() - 1);
        delete top;
    }
}

void DialogDialogInstance::Push(const Ptr<DialogBranch>& branch)
{
    // Worked out before Add, so the size is still the number of branches below. With mPriority at
    // -998 the first branch gets 1 * 20 - 998 = -978 and the next one -958.
    const int priority = (mBranches.GetSize() + 1) * kBranchPriorityStep + mPriority;
    mBranches.Add(new DialogBranchInstance(branch, String(), mRunId, priority));
}

DialogBranchInstance* DialogDialogInstance::GetTopBranchInstance() const
{
    return mBranches.IsEmpty() ? nullptr : mBranches[mBranches.GetSize() - 1];
}

DialogBranchInstance* DialogDialogInstance::GetBranchInstance(int depth) const
{
    return depth >= 0 && depth < mBranches.GetSize() ? mBranches[depth] : nullptr;
}

void DialogDialogInstance::Begin()
{
    if (DialogBranchInstance* top = GetTopBranchInstance()) {
        StartBackgroundChore();
        top->Enter();
        return;
    }
    Finish();
}

void DialogDialogInstance::Finish()
{
    StopBackgroundChore();
    DeleteBranches();
    mbFinished = true;
}

void DialogDialogInstance::Pop()
{
    if (mBranches.IsEmpty()) {
        Finish();
        return;
    }
    DialogBranchInstance* top = mBranches[mBranches.GetSize() - 1];
    mBranches.RemoveElement(mBranches.GetSize() - 1);
    delete top;
    Begin();
}

void DialogDialogInstance::SetBranch(const String& branchName)
{
    // The whole stack goes, so the new branch is pushed at the lowest level again, with priority
    // mPriority + 20.
    DeleteBranches();
    if (!mpElement)
        return;
    if (const Ptr<DialogBranch> branch = mpElement->FindBranch(branchName))
        Push(branch);
}

void DialogDialogInstance::Update()
{
    DialogBranchInstance* top = GetTopBranchInstance();
    if (!top) {
        // A stack emptied by a set branch of no such name: ended, or the run
        // would wait for ever.
        if (!mbFinished)
            Finish();
        return;
    }
    top->Update();
    // The step may have run scripts that changed the stack.
    if (top != GetTopBranchInstance())
        return;
    // An exit outranks a pending leave or jump, as the transition is looked at only afterwards.
    // Pop and Finish both delete top, hence the returns.
    switch (top->GetExitKind()) {
    case DialogBranchInstance::eExitBranch: Pop(); return;
    case DialogBranchInstance::eExitDialog: Finish(); return;
    default: break;
    }
    if (top->GetTransition() == DialogBranchInstance::eLeave) {
        Pop();
        return;
    }
    if (top->GetTransition() != DialogBranchInstance::eJump)
        return;
    const String name = top->GetJumpBranchName();
    const Ptr<DialogBranch> target = mpElement ? mpElement->FindBranch(name) : Ptr<DialogBranch>();
    // An unknown target counts as leaving: this branch is popped and the one below, if there is
    // one, is entered again.
    if (!target) {
        ConsolePrintf(0, "Dialog System", "Error, attempt to jump to branch %s failed, unable to find branch\n",
                      name.c_str());
        Pop();
        return;
    }
    // The branch being left stays in the stack under its target. If A jumps to B the stack is A,
    // B; when B leaves, Pop deletes it and enters A again.
    top->Leave();
    Push(target);
    Begin();
}

void DialogDialogInstance::Pause()
{
    if (mbPaused)
        return;
    // The whole stack is paused, not just the top branch, and a second call changes nothing.
    mbPaused = true;
    StopBackgroundChore();
    mbBackgroundChoreStarted = false;
    for (DialogBranchInstance* branch : mBranches)
        branch->Pause();
}

void DialogDialogInstance::Resume()
{
    if (!mbPaused)
        return;
    StartBackgroundChore();
    for (DialogBranchInstance* branch : mBranches)
        branch->Resume();
    mbPaused = false;
}

void DialogDialogInstance::EndCurrentExchange()
{
    if (DialogBranchInstance* top = GetTopBranchInstance())
        top->EndCurrentExchange();
}
