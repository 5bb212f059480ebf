/*
 * Steps a branch through its enter item, its choices and its exit item. Enter either plays an item
 * or fills mChoices, and goes on to Exit when there is nothing to offer. Update advances the
 * playing item and, once it finishes, turns its exit trigger, link or a pending jump into a call
 * to Exit, a jump or another Enter. When an exit item is found, Exit plays it first and must be
 * reached again before the branch reports eLeave. mbChoicePhase and mbExitPhase record which
 * stages are over, so that later passes don't replay their items.
 */
#include "dialog/run/DialogBranchInstance.h"

#include <algorithm>

#include "dialog/run/DialogCompatibility.h"
#include "dialog/run/DialogItemInstance.h"
#include "dialog/ui/DialogUI.h"
#include "render/textures/Z6Texture.h"
#include "script/ScriptManager.h"

namespace {

void Fire(DialogUI::Event event, int runId)
{
    if (DialogUI* ui = DialogUI::Get())
        ui->Fire(event, runId);
}

void RunScript(const String& text)
{
    if (!text.empty())
        ScriptManager::ExecuteCommand(text);
}

} // namespace

DialogBranchInstance::DialogBranchInstance(const Ptr<DialogBranch>& branch, const String& name, int runId, int priority)
    : DialogBaseInstance(branch, name, runId, priority)
{
}

DialogBranchInstance::~DialogBranchInstance()
{
    StopBackgroundChore();
    mChoices.Clear();
    delete mpItem;
    mpItem = nullptr;
    DeleteRetired();
}

void DialogBranchInstance::DeleteRetired()
{
    // Each pointer leaves the array before its object is deleted, so the array never holds a
    // deleted instance.
    while (!mRetired.IsEmpty()) {
        DialogItemInstance* retired = mRetired[0];
        mRetired.RemoveElement(0);
        delete retired;
    }
}

void DialogBranchInstance::Pause()
{
    if (mbPaused)
        return;
    mbPaused = true;
    StopBackgroundChore();
    // StartBackgroundChore returns at once while this flag is set, so without clearing it Resume
    // could not ask for the chore again.
    mbBackgroundChoreStarted = false;
    if (mpItem)
        mpItem->Pause();
}

void DialogBranchInstance::Resume()
{
    if (!mbPaused)
        return;
    StartBackgroundChore();
    if (mpItem)
        mpItem->Resume();
    mbPaused = false;
}

bool DialogBranchInstance::IsOfferable(const Ptr<DialogItem>& item) const
{
    // Fallback items are refused here even when visible; they get their turn only through
    // FallbackCondition.
    return item && !item->mbFallbackModeOn && item->IsVisible();
}

Ptr<DialogItem> DialogBranchInstance::PickEnterItem() const
{
    const DialogBranch& branch = *mpElement;
    // Under this behaviour bit the first enter item is taken untested, so a hidden or fallback
    // item there can play as well.
    if (dialog_instance_state::BehaviorFlags() & DialogManager::eBCEnterItemBehavior)
        return branch.GetEnterItem(0);
    for (int i = 0; i < branch.mEnterItems.GetSize(); ++i) {
        const Ptr<DialogItem> item = branch.GetEnterItem(i);
        if (IsOfferable(item))
            return item;
    }
    return {};
}

Ptr<DialogItem> DialogBranchInstance::PickExitItem() const
{
    const DialogBranch& branch = *mpElement;
    if (dialog_compatibility::HasRule(dialog_compatibility::eExitItemWithoutTests))
        return branch.GetExitItem(0);
    for (int i = 0; i < branch.mExitItems.GetSize(); ++i) {
        const Ptr<DialogItem> item = branch.GetExitItem(i);
        if (IsOfferable(item))
            return item;
    }
    return {};
}

Ptr<DialogItem> DialogBranchInstance::PickFallback(int kind, int defaultInput) const
{
    const DialogBranch& branch = *mpElement;
    const DArray<int>& list = branch.GetList(kind);
    for (int i = 0; i < list.GetSize(); ++i) {
        const Ptr<DialogItem> item = branch.GetItemIn(kind, i);
        if (!item || !item->mbFallbackModeOn || !item->IsVisible())
            continue;
        // An item's own input of 0 means the caller's default. An enter item with 0 is tested with
        // 1, and so plays only when PickEnterItem finds nothing.
        if (FallbackCondition(item->mFallbackInput != 0 ? item->mFallbackInput : defaultInput))
            return item;
    }
    return {};
}

bool DialogBranchInstance::FallbackCondition(int input) const
{
    // The inputs ask whether a group has nothing ordinary to give: 1 the enter items, 2 the
    // choices, 3 the exit items. Any other value never holds, so such a fallback item stays
    // unused.
    switch (input) {
    case 1: return !PickEnterItem();
    case 2:
        for (int i = 0; i < mpElement->mItems.GetSize(); ++i) {
            if (IsOfferable(mpElement->GetItem(i)))
                return false;
        }
        return true;
    case 3: return !PickExitItem();
    default: return false;
    }
}

void DialogBranchInstance::Enter()
{
    if (!mpElement)
        return;
    mTransition = eStay;
    StartBackgroundChore();
    if (!mbInitialised) {
        mbInitialised = true;
        // Runs on the first entry only. Update calls Enter again after each item that leaves the
        // branch in place, and a reset there would undo the progress made in between.
        for (int kind : {DialogBranch::eItems, DialogBranch::eEnterItems, DialogBranch::eExitItems}) {
            const DArray<int>& list = mpElement->GetList(kind);
            for (int i = 0; i < list.GetSize(); ++i) {
                const Ptr<DialogItem> item = mpElement->GetItemIn(kind, i);
                if (item && item->mbResetCurExchangeOnBranchReEntry)
                    DialogItemInstance(item, String(), mRunId, mPriority + 10).ResetCurrentExchange();
            }
        }
    }
    if (!mbBeginNotified) {
        mbBeginNotified = true;
        Fire(DialogUI::eBranchBegin, mRunId);
        RunScript(mpElement->mEnterScript);
    }
    Ptr<DialogItem> item = PickEnterItem();
    if (!item)
        item = PickFallback(DialogBranch::eEnterItems, 1);
    // Once the choice phase has begun, an enter item that still qualifies is ignored; otherwise it
    // would play again before every round of choices.
    if (mbChoicePhase || !item) {
        mbChoicePhase = true;
        mChoices.Clear();
        for (int i = 0; i < mpElement->mItems.GetSize(); ++i) {
            const Ptr<DialogItem> candidate = mpElement->GetItem(i);
            if (IsOfferable(candidate))
                mChoices.Add(candidate);
        }
        // Fallback items join only when no ordinary item qualified, so the two sorts are never
        // offered together.
        if (mChoices.IsEmpty()) {
            for (int i = 0; i < mpElement->mItems.GetSize(); ++i) {
                const Ptr<DialogItem> candidate = mpElement->GetItem(i);
                if (candidate && candidate->mbFallbackModeOn && candidate->IsVisible() &&
                    FallbackCondition(candidate->mFallbackInput != 0 ? candidate->mFallbackInput : 2))
                    mChoices.Add(candidate);
            }
        }
        if (mChoices.IsEmpty()) {
            Exit();
            return;
        }
        if (DialogInstance* run = dialog_instance_state::FindRun(mRunId))
            run->NotifyNewChoice();
        return;
    }
    PlayItem(item);
    mItemRole = eEnterItem;
}

void DialogBranchInstance::PlayItem(const Ptr<DialogItem>& item)
{
    if (mpItem)
        mRetired.Add(mpItem);
    // Items run 10 above the branch, so a branch at priority 100 plays its item at 110.
    mpItem = new DialogItemInstance(item, String(), mRunId, mPriority + 10);
    DialogItemInstance* playing = mpItem;
    playing->Play();
}

void DialogBranchInstance::SelectChoice(int index)
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    if (!item)
        return;
    PlayItem(item);
    mItemRole = eChosenItem;
}

void DialogBranchInstance::EndCurrentExchange()
{
    if (mpItem)
        mpItem->OnExchangeDone(true);
}

void DialogBranchInstance::Update()
{
    DeleteRetired();
    // With no item playing the branch is waiting for a choice, and only a jump request can move it
    // on from here.
    if (!mpItem) {
        if (!mJumpRequest.empty()) {
            mJumpBranchName = mJumpRequest;
            mTransition = eJump;
            mChoices.Clear();
            mJumpRequest.clear();
        }
        return;
    }
    mpItem->Update();
    String target;
    // The pointer is tested again because the item's update may run calls that change mpItem.
    if (!mpItem || !mpItem->IsFinished(target))
        return;
    if (!mJumpRequest.empty()) {
        target = mJumpRequest;
        mJumpRequest.clear();
    }
    const int itemTrigger = mpItem->GetItem() ? mpItem->GetItem()->mExitTrigger : eNoExit;
    // The triggers are ordered by strength, so the larger wins: an item with eExitBranch (1) whose
    // exchange says eExitDialog (2) ends the dialog.
    const int trigger = std::max(itemTrigger, mpItem->GetExchangeExitTrigger());
    // An exit item never lowers the trigger that made the branch leave: an
    // item that ends the dialog still ends it after the exit item.
    mExitTrigger = mItemRole == eExitItem ? std::max(mExitTrigger, trigger) : trigger;
    mJumpBranchName = target;
    mTransition = eStay;
    delete mpItem;
    mpItem = nullptr;
    mChoices.Clear();
    if (mItemRole == eEnterItem)
        mbChoicePhase = true;
    else if (mItemRole == eExitItem)
        mbExitPhase = true;

    // A trigger outranks a link, and a link outranks the end of the exit phase. If a chosen item
    // gives 2, Exit may play an exit item with 0; the kept maximum is still 2, so Exit is called
    // again and now leaves with kind 2.
    if (mExitTrigger != eNoExit)
        Exit();
    else if (!target.empty())
        mTransition = eJump;
    else if (mbExitPhase && mTransition != eLeave)
        Exit();

    // Reached when an item ended without trigger or link. Enter then rebuilds the choices, testing
    // visibility afresh; if the run is gone or finished, the branch exits with eExitDialog
    // instead.
    if (mTransition == eStay && !mpItem) {
        DialogInstance* run = dialog_instance_state::FindRun(mRunId);
        if (!run || run->IsFinished()) {
            mExitTrigger = eExitDialog;
            Exit();
        } else {
            Enter();
        }
    }
}

void DialogBranchInstance::Exit()
{
    if (!mpElement)
        return;
    Ptr<DialogItem> item = PickExitItem();
    if (!item)
        item = PickFallback(DialogBranch::eExitItems, 3);
    // The phase flag is set once an exit item has finished, so the second pass ends the branch
    // even though that item may still qualify.
    if (mbExitPhase || !item) {
        // The script runs once in the life of this instance, while the end event fires at each
        // completed exit.
        if (!mbExitScriptRun) {
            mbExitScriptRun = true;
            RunScript(mpElement->mExitScript);
        }
        Fire(DialogUI::eBranchEnd, mRunId);
        StopBackgroundChore();
        mExitKind = mExitTrigger;
        mTransition = eLeave;
        return;
    }
    PlayItem(item);
    mItemRole = eExitItem;
}

void DialogBranchInstance::Leave()
{
    if (mpElement && !mpElement->mPersistBGChore && mbOwnsBackgroundChore) {
        StopBackgroundChore();
        // Cleared so that a later Enter, after the jump returns here, asks the run for the chore
        // again.
        mbBackgroundChoreStarted = false;
    }
}

Ptr<DialogItem> DialogBranchInstance::ChoiceAt(int index) const
{
    // The one range check behind all the choice calls: with three choices 0 to 2 are valid, while
    // -1 and 3 give a null item.
    return index >= 0 && index < mChoices.GetSize() ? mChoices[index] : Ptr<DialogItem>();
}

String DialogBranchInstance::GetChoiceDispText(int index)
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    // The item instance is a temporary made just to work out the text; the playing item is not
    // touched.
    return item ? DialogItemInstance(item, String(), mRunId, mPriority + 10).GetDisplayText() : String();
}

String DialogBranchInstance::GetChoiceFirstLine(int index)
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    return item ? DialogItemInstance(item, String(), mRunId, mPriority + 10).GetFirstLine() : String();
}

String DialogBranchInstance::GetChoiceName(int index) const
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    return item ? item->mName : String();
}

Handle<Z6Texture> DialogBranchInstance::GetChoiceTexture(int index)
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    return item ? DialogItemInstance(item, String(), mRunId, mPriority + 10).GetTexture() : Handle<Z6Texture>();
}

Symbol DialogBranchInstance::GetChoiceUserdata(int index) const
{
    const Ptr<DialogItem> item = ChoiceAt(index);
    return item ? item->mUserData : Symbol();
}
