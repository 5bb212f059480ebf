// What the script functions ask of a run's playing element instances: the
// solo item's when the run plays one, else the current branch's item.
#include "animation/controllers/PlaybackController.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/run/DialogBranchInstance.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogItemInstance.h"
#include "dialog/run/DialogManager.h"

namespace {

Ptr<DialogExchange> ExchangeOf(DialogItemInstance* instance)
{
    // Null without an instance or an item, and also for a negative exchange index, which means
    // that no exchange is current.
    if (!instance || !instance->GetItem())
        return Ptr<DialogExchange>();
    const int index = instance->GetCurrentExchangeIndex();
    return index < 0 ? Ptr<DialogExchange>() : instance->GetItem()->GetExchange(index);
}

} // namespace

Ptr<DialogItem> DialogInstance::GetPlayingItem() const
{
    if (DialogItemInstance* solo = GetSoloItemInstance())
        return solo->GetItem();
    DialogItemInstance* current = GetCurrentItemInstance();
    return current ? current->GetItem() : Ptr<DialogItem>();
}

Ptr<DialogItem> DialogInstance::GetSoloItem() const
{
    // Does not fall back to the branch's item as GetPlayingItem does, so it is null while an
    // interactive dialog plays.
    DialogItemInstance* solo = GetSoloItemInstance();
    return solo ? solo->GetItem() : Ptr<DialogItem>();
}

Ptr<DialogExchange> DialogInstance::GetPlayingExchange() const
{
    DialogItemInstance* solo = GetSoloItemInstance();
    return ExchangeOf(solo ? solo : GetCurrentItemInstance());
}

Ptr<DialogExchange> DialogInstance::GetSoloItemExchange() const
{
    return ExchangeOf(GetSoloItemInstance());
}

Ptr<PlaybackController> DialogInstance::GetCurrentItemController() const
{
    DialogItemInstance* solo = GetSoloItemInstance();
    DialogItemInstance* instance = solo ? solo : GetCurrentItemInstance();
    // The Ptr handed out can be null even with an item instance, when that has no controller.
    return instance ? instance->GetController() : Ptr<PlaybackController>();
}

bool DialogInstance::IsPlayingLine() const
{
    DialogItemInstance* solo = GetSoloItemInstance();
    DialogItemInstance* instance = solo ? solo : GetCurrentItemInstance();
    return instance && instance->IsExchangePlaying();
}

bool DialogInstance::SetJumpTarget(const String& branchName)
{
    // A run playing only a solo item has no top branch and so answers false.
    DialogBranchInstance* branch = GetTopBranchInstance();
    if (!branch)
        return false;
    // True means just that a branch took the request; the name is not checked here.
    // DialogDialogInstance::Update looks it up when it makes the jump, and an unknown one is
    // logged and pops the branch.
    branch->RequestJump(branchName);
    return true;
}

int DialogManager::CountRunningLines() const
{
    int count = 0;
    for (const auto& [id, instance] : mRunning) {
        // A run adds at most one, so this is the number of runs with a line playing: three runs,
        // one of them idle, give 2.
        if (instance && instance->IsPlayingLine())
            ++count;
    }
    return count;
}
