/*
 * Plays a chore on a controller for as long as a dialog node keeps control. A new run passes
 * StartsInThisUpdate, takes a controller, binds the chore to it, starts it and moves to
 * eKeepsControl; later updates go through UpdatePlaying until the controller is done or the
 * crossfade fires. The controller must be taken before the bind, since BindChore fails without
 * one. The state and mpController together tell how far a run has come.
 */
#include "dlg/nodes/DlgNodeInstanceChorePlayer.h"

#include "animvalues/keyframes/KeyframedValue.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/runtime/DlgContextVisitor.h"

namespace {

// Sets the manager's speaking context for the length of one call.
class SpeakingContext {
public:
    explicit SpeakingContext(int id)
    {
        if (DlgManager* manager = DlgManager::Get())
            manager->mSpeakingContextID = id;
    }
    // Runs on each way out of the scope. It writes -1 rather than the id found at the start, so
    // these scopes do not nest.
    ~SpeakingContext()
    {
        if (DlgManager* manager = DlgManager::Get())
            manager->mSpeakingContextID = -1;
    }
    SpeakingContext(const SpeakingContext&) = delete;
    SpeakingContext& operator=(const SpeakingContext&) = delete;
};

} // namespace

DlgNodeInstanceChorePlayer::~DlgNodeInstanceChorePlayer() = default;

void DlgNodeInstanceChorePlayer::Pause()
{
    if (mpController)
        mpController->Pause();
}

void DlgNodeInstanceChorePlayer::Resume()
{
    // Play is called only on a paused controller; one that is already running or done is left
    // alone.
    if (mpController && (mpController->mFlags & PlaybackController::ePaused))
        mpController->Play();
}

void DlgNodeInstanceChorePlayer::Finish()
{
    // A controller that is already done is not stopped and ended a second time. The reference is
    // dropped either way, so a repeated Finish does nothing.
    if (mpController && !(mpController->mFlags & PlaybackController::eDone)) {
        mpController->Stop();
        mpController->End();
    }
    mpController.reset();
}

PlaybackController* DlgNodeInstanceChorePlayer::TakeNewController()
{
    mpController = Ptr<PlaybackController>(PlaybackController::Create());
    return mpController.get();
}

bool DlgNodeInstanceChorePlayer::BindChore(Chore& chore, int32_t priority, const Map<String, String>* remap)
{
    // Declared first so that the id is still set during the failure handling below.
    const SpeakingContext speaking(miUniqueID);
    if (!mpController)
        return false;
    if (!chore.CreatePlayback(priority, remap, mpController, false)) {
        // Nothing bound: the controller is let go of, never played.
        mpController->Complete();
        mpController.reset();
        return false;
    }
    return true;
}

void DlgNodeInstanceChorePlayer::StartChore()
{
    const Handle<Chore> handle = GetChoreHandle();
    const Chore* chore = handle.GetObject();
    if (!chore)
        return;
    const Symbol marker(kCrossfadeValueName);
    for (int i = 0; i < chore->GetAgentCount(); ++i) {
        const Ptr<ChoreAgent> agent = chore->GetAgent(i);
        // The marker is looked for only on agents whose name ends in ".scene". If several carry
        // it, the last one in agent order sets the time.
        if (!agent || !agent->GetAgentName().EndsWith(".scene"))
            continue;
        DCArray<int> found;
        if (!chore->FindResources(agent->GetAgentName(), found) || found.IsEmpty())
            continue;
        const Ptr<ChoreResource> resource = chore->GetResource(found[0]);
        const Ptr<AnimationValueInterfaceBase> value =
            resource ? resource->FindValue(marker, ::GetMetaClassDescription<bool>())
                     : Ptr<AnimationValueInterfaceBase>();
        // A value that is not a keyframed bool has no key times to read and is passed over.
        auto* keys = dynamic_cast<KeyframedValue<bool>*>(value.get());
        if (!keys)
            continue;
        // The last key wins; the keys' values are not read.
        for (const KeyframedValue<bool>::Sample& sample : keys->mSamples)
            mCrossfadeTime = sample.mTime;
    }
}

void DlgNodeInstanceChorePlayer::UpdateCrossfade()
{
    // Both the initial -1 and the 0 left after firing mean that no crossfade is armed. With a
    // crossfade time of 8 and a length of 10, an update at 8.5 fires it and fades over the
    // remaining 1.5.
    if (!mpController || !(mCrossfadeTime > 0.0f) || mCrossfadeTime > mpController->GetTime())
        return;
    // Cleared first, so the crossfade fires once per arming.
    mCrossfadeTime = 0.0f;
    SetState(eCompleted);
    mpController->SetPriority(mpController->mPriority + 1);
    mpController->FadeOut(mpController->GetLength() - mpController->GetTime(), PlaybackController::eFadeLinear);
}

int DlgNodeInstanceChorePlayer::UpdatePlaying()
{
    // Comes before the done check, so a crossfade due in the same update as the end still fires.
    // After it fires the state is completed while the controller lives on to finish its fade.
    UpdateCrossfade();
    if (mpController && (mpController->mFlags & PlaybackController::eDone)) {
        Finish();
        SetState(eCompleted);
    } else if (!mpController) {
        // Without a controller nothing could ever report done, so the node gives up control here.
        SetState(eCompleted);
    }
    return GetState();
}

void DlgNodeInstanceChore::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor)
        visitor->VisitChore(Ptr<DlgNodeInstance>(this));
}

Handle<Chore> DlgNodeInstanceChore::GetChoreHandle()
{
    auto* node = dynamic_cast<DlgNodeChore*>(GetNode().get());
    return node ? node->mChore : Handle<Chore>();
}

bool DlgNodeInstanceChorePlayer::StartsInThisUpdate(int& result)
{
    result = eCompleted;
    if (!GatedLiveStep(result))
        return false;
    // A playing run is stepped here. One completed by its crossfade falls to the next check
    // instead and just returns its state, leaving the fading controller untouched.
    if (GetState() == eKeepsControl) {
        result = UpdatePlaying();
        return false;
    }
    if (GetState() != kNew) {
        result = GetState();
        return false;
    }
    // Reached only in the kNew state, so updates of a chore that is already playing are not
    // counted again.
    CountExecution();
    // Done unless the chore starts: a failure after this leaves nothing
    // playing.
    SetState(eCompleted);
    return true;
}

int DlgNodeInstanceChore::Update()
{
    int result = eCompleted;
    if (!StartsInThisUpdate(result))
        return result;
    auto* node = dynamic_cast<DlgNodeChore*>(GetNode().get());
    const Handle<Chore> handle = GetChoreHandle();
    Chore* chore = handle.GetObject();
    if (!node || !chore)
        return eCompleted;
    const float blend = (chore->mFlags.mFlags & kChoreFadesIn) ? kDefaultBlendTime : 0.0f;
    // The order matters: BindChore works on the controller taken just before it. The early return
    // needs no SetState, as the run was already marked completed.
    if (!TakeNewController() || !BindChore(*chore, node->mPriority, nullptr))
        return eCompleted;
    if (node->mLooping)
        mpController->mFlags |= PlaybackController::eLooping;
    else
        mpController->mFlags &= ~PlaybackController::eLooping;
    if (blend > 0.0f)
        mpController->FadeIn(blend, PlaybackController::eFadeLinear);
    else
        mpController->Play();
    StartChore();
    // Replaces the completed mark, so that the next update goes to UpdatePlaying.
    SetState(eKeepsControl);
    return eKeepsControl;
}
