// The run's side of its element instances: the dialog instances (one per
// dialog name used) and the solo item's instance. The element instances are
// not built yet, so none is ever made: a run that starts has nothing to play
// and stops at once, and every choice query answers as for a run without an
// active dialog. The element instances replace these bodies.
#include "dialog/run/DialogInstance.h"

#include "render/textures/Z6Texture.h"

DialogDialogInstance* DialogInstance::CreateDialogInstance(const String&, const String&)
{
    return nullptr;
}

void DialogInstance::BeginDialogInstance(DialogDialogInstance*) {}

void DialogInstance::SetDialogInstanceBranch(DialogDialogInstance*, const String&) {}

bool DialogInstance::UpdateDialogInstance(DialogDialogInstance*)
{
    return true;
}

void DialogInstance::DeleteDialogInstances()
{
    mDialogInstances.clear();
}

bool DialogInstance::DialogInstanceHasName(const DialogDialogInstance*, const String&) const
{
    return false;
}

DialogItemInstance* DialogInstance::CreateSoloItemInstance(const String&)
{
    return nullptr;
}

bool DialogInstance::UpdateSoloItemInstance(DialogItemInstance*)
{
    return true;
}

void DialogInstance::DeleteSoloItemInstance()
{
    mpSoloItemInstance = nullptr;
}

void DialogInstance::EndItemInstanceExchange(DialogItemInstance*) {}

void DialogInstance::EndCurrentExchange()
{
    // The solo item's exchange, else that of the current item of the active
    // dialog's top branch.
    if (mpSoloItemInstance) {
        EndItemInstanceExchange(mpSoloItemInstance);
        return;
    }
    if (DialogItemInstance* item = GetCurrentItemInstance())
        EndItemInstanceExchange(item);
}

void DialogInstance::AdvanceCurrentLine() {}

DialogItemInstance* DialogInstance::GetCurrentItemInstance() const
{
    return mpSoloItemInstance;
}

int DialogInstance::GetNumChoices() const
{
    return 0;
}

String DialogInstance::GetChoiceDispText(int) const
{
    return String();
}

String DialogInstance::GetChoiceFirstLine(int) const
{
    return String();
}

String DialogInstance::GetChoiceName(int) const
{
    return String();
}

Handle<Z6Texture> DialogInstance::GetChoiceTexture(int) const
{
    return Handle<Z6Texture>();
}

Symbol DialogInstance::GetChoiceUserdata(int) const
{
    return Symbol();
}

void DialogInstance::SelectChoice(int) {}
