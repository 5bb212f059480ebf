#pragma once

#include "containers/DCArray.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/run/DialogBaseInstance.h"

class DialogItemInstance;
class Z6Texture;

// A branch on a dialog's branch stack: on its first entry it resets the
// items that ask for it, tells the scripts and runs its enter script; then
// it plays an enter item, offers its visible items as choices, plays the
// chosen one and offers them again until an item's link, exit trigger or a
// script's jump request moves the dialog on; leaving it may play an exit
// item first. The dialog instance reads its transition after each update.
// Main thread only.
class DialogBranchInstance : public DialogBaseInstance<DialogBranch> {
public:
    enum Transition : int { eStay = 0, eLeave = 1, eJump = 2 };
    enum ItemRole : int { eEnterItem = 0, eChosenItem = 1, eExitItem = 2 };
    // Exit triggers of items and exchanges.
    enum : int { eNoExit = 0, eExitBranch = 1, eExitDialog = 2 };

    DialogBranchInstance(const Ptr<DialogBranch>& branch, const String& name, int runId, int priority);
    // Stops its chore and deletes its item instance.
    ~DialogBranchInstance() override;

    void Pause() override;
    void Resume() override;

    void Enter();
    void Update();
    void Exit();
    // A jump covers this branch: its chore stops unless it persists.
    void Leave();
    void PlayItem(const Ptr<DialogItem>& item);

    int GetNumChoices() const { return mChoices.GetSize(); }
    const DCArray<Ptr<DialogItem>>& GetChoices() const { return mChoices; }
    // Empty answers for an index out of range.
    String GetChoiceDispText(int index);
    String GetChoiceFirstLine(int index);
    String GetChoiceName(int index) const;
    Handle<Z6Texture> GetChoiceTexture(int index);
    Symbol GetChoiceUserdata(int index) const;
    // Plays the choice; an index out of range does nothing.
    void SelectChoice(int index);
    void EndCurrentExchange();
    // A script's jump: taken when the current item ends (over the item's own
    // link), or at the next update when none plays.
    void RequestJump(const String& branchName) { mJumpRequest = branchName; }

    DialogItemInstance* GetCurrentItemInstance() const { return mpItem; }
    int GetTransition() const { return mTransition; }
    int GetExitKind() const { return mExitKind; }
    int GetExitTrigger() const { return mExitTrigger; }
    const String& GetJumpBranchName() const { return mJumpBranchName; }
    int GetCurrentItemRole() const { return mItemRole; }
    bool IsInChoicePhase() const { return mbChoicePhase; }

private:
    bool IsOfferable(const Ptr<DialogItem>& item) const;
    Ptr<DialogItem> PickEnterItem() const;
    Ptr<DialogItem> PickExitItem() const;
    Ptr<DialogItem> PickFallback(int kind, int defaultInput) const;
    bool FallbackCondition(int input) const;
    Ptr<DialogItem> ChoiceAt(int index) const;
    void DeleteRetired();

    bool mbInitialised = false;
    bool mbBeginNotified = false;
    bool mbExitScriptRun = false;
    bool mbChoicePhase = false;
    bool mbExitPhase = false;
    int mTransition = eStay;
    int mExitTrigger = eNoExit;
    int mExitKind = eNoExit;
    String mJumpBranchName;
    int mItemRole = eEnterItem;
    DialogItemInstance* mpItem = nullptr;
    DCArray<Ptr<DialogItem>> mChoices;
    String mJumpRequest;
    // Item instances replaced while one of their own calls may still be on
    // the stack (a script choosing during a line); deleted at the next
    // update.
    DCArray<DialogItemInstance*> mRetired;
};
