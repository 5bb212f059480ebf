// The run's side of its element instances: the dialog instances (one per
// dialog name used) and the solo item's instance, and the choice queries
// forwarded to the branch on top of the active dialog.
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogBranchInstance.h"
#include "dialog/run/DialogDialogInstance.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogItemInstance.h"
#include "render/textures/Z6Texture.h"

namespace {

// A run's dialog instances play their chores from here up.
constexpr int kRunPriority = -998;

} // namespace

// Null when the resource does not load or has no such dialog. An unknown branch still gives an
// instance, but with an empty stack, so it finishes as soon as it is begun. The caller takes
// ownership, normally by putting it into mDialogInstances.
DialogDialogInstance* DialogInstance::CreateDialogInstance(const String& dialogName, const String& branchName)
{
    DialogResource* resource = mhResource.GetObject();
    const Ptr<DialogDialog> dialog = resource ? resource->FindDialog(dialogName) : Ptr<DialogDialog>();
    if (!dialog)
        return nullptr;
    return new DialogDialogInstance(dialog, String(), LookUpRunId(), kRunPriority, branchName);
}

void DialogInstance::BeginDialogInstance(DialogDialogInstance* instance)
{
    if (instance)
        instance->Begin();
}

void DialogInstance::SetDialogInstanceBranch(DialogDialogInstance* instance, const String& branchName)
{
    if (instance)
        instance->SetBranch(branchName);
}

bool DialogInstance::UpdateDialogInstance(DialogDialogInstance* instance)
{
    // No instance counts as finished, so that the caller cleans up and stops the run.
    if (!instance)
        return true;
    instance->Update();
    return instance->IsFinished();
}

void DialogInstance::DeleteDialogInstances()
{
    std::map<String, DialogDialogInstance*> instances;
    // Swapped out first: while the destructors run the member map is already empty, so code they
    // wake finds no half-deleted instance and cannot disturb the loop.
    instances.swap(mDialogInstances);
    for (auto& [name, instance] : instances)
        delete instance;
}

bool DialogInstance::DialogInstanceHasName(const DialogDialogInstance* instance, const String& dialogName) const
{
    // Compares the name held by the dialog element, ignoring case, and not the key under which the
    // instance is stored.
    return instance && instance->GetElement() && instance->GetElement()->mName.IsEqualNoCase(dialogName);
}

DialogItemInstance* DialogInstance::CreateSoloItemInstance(const String& itemName)
{
    DialogResource* resource = mhResource.GetObject();
    const Ptr<DialogItem> item = resource ? resource->FindSoloItem(itemName, true) : Ptr<DialogItem>();
    if (!item)
        return nullptr;
    // A solo item has no branch under it and so plays at -998 itself, where the first branch of a
    // dialog gets -978.
    return new DialogItemInstance(item, String(), LookUpRunId(), kRunPriority);
}

void DialogInstance::PlaySoloItemInstance()
{
    if (mpSoloItemInstance)
        mpSoloItemInstance->Play();
}

bool DialogInstance::UpdateSoloItemInstance(DialogItemInstance* instance)
{
    if (!instance)
        return true;
    instance->Update();
    return instance->IsFinished();
}

void DialogInstance::DeleteSoloItemInstance()
{
    DialogItemInstance* instance = mpSoloItemInstance;
    // Cleared before the delete, so that queries made from the destructor see no solo item.
    mpSoloItemInstance = nullptr;
    delete instance;
}

void DialogInstance::EndItemInstanceExchange(DialogItemInstance* instance)
{
    if (instance)
        instance->OnExchangeDone(true);
}

void DialogInstance::EndCurrentExchange()
{
    // Ending an exchange can run scripts; a branch they set waits until this entry is over, so the
    // item is not deleted under its own call.
    Step step(this);
    // The solo item's exchange, else that of the current item of the active
    // dialog's top branch.
    if (mpSoloItemInstance) {
        EndItemInstanceExchange(mpSoloItemInstance);
        return;
    }
    if (DialogItemInstance* item = GetCurrentItemInstance())
        EndItemInstanceExchange(item);
}

void DialogInstance::AdvanceCurrentLine()
{
    if (DialogItemInstance* item = GetCurrentItemInstance())
        item->AdvanceLine();
}

void DialogInstance::Pause()
{
    // Only the active dialog is paused. Other dialog instances of the run are not stepped anyway.
    if (DialogDialogInstance* active = GetActiveDialogInstance())
        active->Pause();
    if (mpSoloItemInstance)
        mpSoloItemInstance->Pause();
}

void DialogInstance::Resume()
{
    if (DialogDialogInstance* active = GetActiveDialogInstance())
        active->Resume();
    if (mpSoloItemInstance)
        mpSoloItemInstance->Resume();
}

DialogBranchInstance* DialogInstance::GetTopBranchInstance() const
{
    // Null both without an active dialog and when its stack is empty, so callers need just one
    // check. A solo item is not considered here.
    DialogDialogInstance* active = GetActiveDialogInstance();
    return active ? active->GetTopBranchInstance() : nullptr;
}

DialogItemInstance* DialogInstance::GetCurrentItemInstance() const
{
    // The solo item comes first; only a run without one looks at the active dialog's top branch.
    if (mpSoloItemInstance)
        return mpSoloItemInstance;
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetCurrentItemInstance() : nullptr;
}

int DialogInstance::GetNumChoices() const
{
    // The branch is looked up afresh in each choice query, so an index is good only while the same
    // branch stays on top; after a jump it refers to the choices of the new one. A run playing a
    // solo item reports 0.
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetNumChoices() : 0;
}

String DialogInstance::GetChoiceDispText(int index) const
{
    // The index goes to the branch as it is; no range check is made at this level, here or in the
    // queries below.
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetChoiceDispText(index) : String();
}

String DialogInstance::GetChoiceFirstLine(int index) const
{
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetChoiceFirstLine(index) : String();
}

String DialogInstance::GetChoiceName(int index) const
{
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetChoiceName(index) : String();
}

Handle<Z6Texture> DialogInstance::GetChoiceTexture(int index) const
{
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetChoiceTexture(index) : Handle<Z6Texture>();
}

Symbol DialogInstance::GetChoiceUserdata(int index) const
{
    DialogBranchInstance* top = GetTopBranchInstance();
    return top ? top->GetChoiceUserdata(index) : Symbol();
}

void DialogInstance::SelectChoice(int index)
{
    // Declared before top is fetched, so its destructor runs after the last use of top. Branches
    // set by scripts during the choice are applied only then and may delete that branch.
    Step step(this);
    if (DialogBranchInstance* top = GetTopBranchInstance())
        top->SelectChoice(index);
}
