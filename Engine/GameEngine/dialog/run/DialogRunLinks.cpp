/*
 * Answers questions about dialog runs by id. The manager is fetched anew for each question about a
 * run, so without one the answer is -1, false or nothing. A controller is tied to its run by the
 * id alone, written and read back under one key, so an id whose run is gone is simply not found.
 */
#include "dialog/run/DialogRunLinks.h"

#include "animation/controllers/PlaybackController.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogManager.h"

namespace {

const Symbol kControllerRunKey("dialog_instance");

DialogInstance* FindRun(int id)
{
    DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetDialogInstance(id) : nullptr;
}

} // namespace

int DialogRunLinks::GetCurrentDialogInstanceId()
{
    const DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetCurrentInstanceId() : -1;
}

int DialogRunLinks::GetChorePlayingDialogInstanceId()
{
    const DialogManager* manager = DialogManager::Get();
    return manager ? manager->GetChorePlayingId() : -1;
}

int DialogRunLinks::GetControllerDialogInstanceId(PlaybackController& controller)
{
    // The false asks for no new record: reading leaves an unbound controller as it was.
    const auto* record = controller.GetObjData<DialogInstance::InstanceID>(kControllerRunKey, false);
    return record ? record->mID : -1;
}

void DialogRunLinks::SetControllerDialogInstanceId(PlaybackController& controller, int id)
{
    if (auto* record = controller.GetObjData<DialogInstance::InstanceID>(kControllerRunKey, true))
        record->mID = id;
}

bool DialogRunLinks::GetDialogInstanceSpoken(int id, bool& spoken)
{
    DialogInstance* run = FindRun(id);
    if (!run)
        return false;
    // Written only once the run is found; on a false return the caller's value is untouched.
    spoken = run->IsEndNotified();
    return true;
}

void DialogRunLinks::DialogInstanceOnTimedTextDone(int id)
{
    if (DialogInstance* run = FindRun(id))
        run->EndCurrentExchange();
}
