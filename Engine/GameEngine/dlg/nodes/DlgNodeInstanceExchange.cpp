/*
 * Plays an exchange node's own chore, or one generated from its lines when it has none. Both paths
 * report success by leaving mpController set, and Update starts whatever is bound there. A
 * generated chore is handed to the controller as named object data, and Finish uses that name to
 * find it again before letting the controller go.
 */
#include "dlg/nodes/DlgNodeInstanceExchange.h"

#include "core/console/ConsoleBase.h"
#include "core/math/SaturatingConversion.h"
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/runtime/DlgContextVisitor.h"

void DlgNodeInstanceExchange::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitExchange(Ptr<DlgNodeInstance>(this));
}

Handle<Chore> DlgNodeInstanceExchange::GetChoreHandle()
{
    auto* node = dynamic_cast<DlgNodeExchange*>(GetNode().get());
    return node ? node->mhChore : Handle<Chore>();
}

int32_t DlgNodeInstanceExchange::PlaybackPriority(float priority)
{
    return SaturatingTo<int32_t>(double(priority));
}

void DlgNodeInstanceExchange::Finish()
{
    if (!mpController)
        return;
    if (!(mpController->mFlags & PlaybackController::eDone)) {
        mpController->mFlags |= PlaybackController::eTimeChanged;
        mpController->Stop();
        mpController->End();
    }
    // A generated chore refers to its handle record, set in GenerateExchangeChore. That reference
    // is dropped while the chore can still be reached through the controller; a node's own chore
    // is not stored under this name.
    if (Chore* generated = mpController->GetObjData<Chore>(Symbol(kGeneratedChoreName), false))
        generated->mpHandleObjectInfo.reset();
    mpController.reset();
}

bool DlgNodeInstanceExchange::PlayGeneratedChore()
{
    auto* node = dynamic_cast<DlgNodeExchange*>(GetNode().get());
    const Handle<Chore> handle = node ? GenerateExchangeChore(*node, GetDlgHandle()) : Handle<Chore>();
    Chore* chore = handle.GetObject();
    if (!chore)
        return false;
    // No controller means no owner for the chore, so it is deleted here by hand.
    if (!TakeNewController()) {
        chore->mpHandleObjectInfo.reset();
        ::GetMetaClassDescription<Chore>()->Delete(chore);
        return false;
    }
    // The controller owns the chore from here on and deletes it with itself.
    mpController->mFlags |= PlaybackController::eGeneratedChore;
    // The chore was not handed over, so it is deleted here and the controller is completed without
    // being played.
    if (!mpController->AddObjData<Chore>(Symbol(kGeneratedChoreName), chore)) {
        chore->mpHandleObjectInfo.reset();
        ::GetMetaClassDescription<Chore>()->Delete(chore);
        mpController->Complete();
        mpController.reset();
        return false;
    }
    if (!BindChore(*chore, kGeneratedChorePriority, nullptr))
        return false;
    ConsolePrintf(0, nullptr, "Generating temp chore for Dialog Exchange Node \"%s: %s\"\n",
                  GetDlgHandle().GetObjectName().c_str(), "");
    return true;
}

int DlgNodeInstanceExchange::Update()
{
    int result = eCompleted;
    if (!StartsInThisUpdate(result))
        return result;
    auto* node = dynamic_cast<DlgNodeExchange*>(GetNode().get());
    if (!node)
        return eCompleted;
    const Handle<Chore> own = node->mhChore;
    // The results of both branches are ignored because a failed bind has already reset
    // mpController, which is tested below.
    if (Chore* chore = own.GetObject()) {
        if (TakeNewController())
            BindChore(*chore, PlaybackPriority(node->mPriority), GetDlgExchangeChoreAgentRemap());
    } else
        PlayGeneratedChore();
    if (!mpController)
        return eCompleted;
    // Exchanges never loop.
    mpController->mFlags &= ~PlaybackController::eLooping;
    mpController->Play();
    // Looks at the node's own chore only, so a generated one arms no crossfade and keeps control
    // until its controller is done.
    StartChore();
    SetState(eKeepsControl);
    return eKeepsControl;
}
