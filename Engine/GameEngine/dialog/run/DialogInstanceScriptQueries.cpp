// What the script functions ask of a run's playing element instances. No run
// holds an element instance yet, so each answers as for a run with nothing
// playing; the element instances fill these in.
#include "animation/controllers/PlaybackController.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/run/DialogInstance.h"
#include "dialog/run/DialogManager.h"

Ptr<DialogItem> DialogInstance::GetPlayingItem() const
{
    return Ptr<DialogItem>();
}

Ptr<DialogItem> DialogInstance::GetSoloItem() const
{
    return Ptr<DialogItem>();
}

Ptr<DialogExchange> DialogInstance::GetPlayingExchange() const
{
    return Ptr<DialogExchange>();
}

Ptr<DialogExchange> DialogInstance::GetSoloItemExchange() const
{
    return Ptr<DialogExchange>();
}

Ptr<PlaybackController> DialogInstance::GetCurrentItemController() const
{
    return Ptr<PlaybackController>();
}

bool DialogInstance::IsPlayingLine() const
{
    return false;
}

bool DialogInstance::SetJumpTarget(const String&)
{
    return false;
}

int DialogManager::CountRunningLines() const
{
    int count = 0;
    for (const auto& [id, instance] : mRunning) {
        if (instance && instance->IsPlayingLine())
            ++count;
    }
    return count;
}
