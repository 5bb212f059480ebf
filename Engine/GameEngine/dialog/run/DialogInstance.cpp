/*
 * Drives one run, which plays either named dialogs or a single solo item; starting one kind while
 * the other exists is refused with a console error. Starting, stepping and setting a branch happen
 * under a Step, which keeps the manager from dropping runs and makes branch changes asked for
 * meanwhile wait in mBranchRequests. When the playing element reports that it is finished, Update
 * deletes the element instances first and then calls Stop, which tells the waiters. Background
 * chores are kept by name, each with a stack of the priorities asked for, and play until the last
 * request is removed.
 */
#include "dialog/run/DialogInstance.h"

#include "acting/palettes/ActingPaletteClass.h"
#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "core/console/ConsoleBase.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogManager.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "resource/HandleObjectInfo.h"

namespace {

constexpr const char* kChannel = "Dialog System";
// Bits of a chore's flags that a background chore reads. The chore code
// calls 0x4 eChoreNew and sets it on every chore it makes, so a chore made
// at run time loops here; one stored without the bit plays once.
constexpr uint32_t kChoreFades = 0x2;
constexpr uint32_t kChoreLoops = 0x4;

// A handle without a record is passed over. Calls must pair up: the constructor adds one and the
// destructor takes it back.
void ModifyLock(const Handle<DialogResource>& resource, int delta)
{
    if (HandleObjectInfo* record = resource.GetHandleObjectInfo())
        record->ModifyLockCount(delta);
}

} // namespace

MetaClassDescription* DialogInstance::InstanceID::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mID", MetaMemberOffset(&InstanceID::mID), 0, &::GetMetaClassDescription<int>},
    };
    description->mLifecycle = &MetaLifecycle<InstanceID>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* DialogInstance::BGChoreState::DescribeMetaClass(MetaClassDescription* description)
{
    // Both arrays are sized by hand, so a new member needs its row and both sizes raised. The
    // controller is described as a plain Ptr<PtrBase>, not by its own type.
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mPriorityStack", MetaMemberOffset(&BGChoreState::mPriorityStack), 0,
         &::GetMetaClassDescription<DCArray<int>>},
        {"mChorePBC", MetaMemberOffset(&BGChoreState::mChorePBC), 0, &::GetMetaClassDescription<Ptr<PtrBase>>},
    };
    description->mLifecycle = &MetaLifecycle<BGChoreState>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

DialogInstance::DialogInstance(const Handle<DialogResource>& resource, NewChoiceNotifier notifier)
    : mhResource(resource), mpNewChoiceNotifier(notifier)
{
    ModifyLock(mhResource, 1);
}

DialogInstance::~DialogInstance()
{
    // The destructor does not call Stop: callbacks still registered are cleared without being
    // told.
    ActingPaletteClass::ReleaseOwnedStatuses(mID.mID);
    RemoveAllBGChores();
    DeleteDialogInstances();
    DeleteSoloItemInstance();
    mActiveDialogName.clear();
    mStopCallbacks.Clear();
    // Must come before the handle is cleared, as ModifyLock finds the record through it; the other
    // way round the resource would stay locked.
    ModifyLock(mhResource, -1);
    mhResource.Clear();
}

int DialogInstance::LookUpRunId() const
{
    DialogManager* manager = DialogManager::Get();
    const int id = manager ? manager->GetInstanceId(this) : -1;
    // A run the manager has let go of (dropped before it started) still
    // knows its id.
    return id != -1 ? id : mID.mID;
}

// The manager is remembered so that the destructor releases the same one that was held here.
DialogInstance::Step::Step(DialogInstance* run) : mpRun(run), mpManager(run ? DialogManager::Get() : nullptr)
{
    if (mpManager)
        mpManager->HoldRuns();
    if (mpRun)
        ++mpRun->mStepDepth;
}

DialogInstance::Step::~Step()
{
    // Only the outermost entry works off the queue. If a choice is taken while Update is running,
    // the depth goes from 1 to 2 and back to 1 with the requests still waiting; they are applied
    // when the Step of Update ends.
    if (mpRun) {
        // Still counted while they are done: a script that what they end
        // wakes queues its own behind them.
        if (mpRun->mStepDepth == 1) {
            while (!mpRun->mBranchRequests.IsEmpty()) {
                // Copied and taken off before it is applied, since applying it may add to the
                // array and would invalidate a reference into it.
                const BranchRequest request = mpRun->mBranchRequests[0];
                mpRun->mBranchRequests.RemoveElement(0);
                mpRun->ApplyActiveBranch(request.mDialogName, request.mBranchName);
            }
        }
        --mpRun->mStepDepth;
    }
    // Comes last: once the hold is released the run may be deleted, so mpRun must not be touched
    // after this.
    if (mpManager)
        mpManager->ReleaseRuns();
}

void DialogInstance::RunDialog(const String& dialogName, const String& branchName)
{
    Step step(this);
    if (mpSoloItemInstance) {
        ConsolePrintf(0, kChannel,
                      "Error, attempted to run a dialog on a dialog instance already running a solo item\n");
        return;
    }
    // A resource that does not load ends the run at once, so its waiters are told instead of being
    // left hanging.
    if (!mhResource.GetObject()) {
        Stop();
        return;
    }
    // Set before anything begins, because the active instance is looked up by this name and
    // scripts woken by Begin may ask for it.
    mActiveDialogName = dialogName;
    const auto found = mDialogInstances.find(dialogName);
    // A continue enters the top branch of the existing instance again; branchName counts only when
    // an instance is created.
    if (found != mDialogInstances.end()) {
        BeginDialogInstance(found->second);
        return;
    }
    DialogDialogInstance* instance = CreateDialogInstance(dialogName, branchName);
    if (!instance) {
        Stop();
        return;
    }
    // Stored before it begins, so that queries made during Begin already find it.
    mDialogInstances[dialogName] = instance;
    BeginDialogInstance(instance);
}

void DialogInstance::RunSoloItem(const String& itemName)
{
    Step step(this);
    // Dialog instances that are not the active one block a solo item too.
    if (!mDialogInstances.empty()) {
        ConsolePrintf(0, kChannel,
                      "Error, attempted to run a solo item on a dialog instance already running an interactive "
                      "dialog\n");
        return;
    }
    DialogResource* resource = mhResource.GetObject();
    if (!resource || !resource->FindSoloItem(itemName, true)) {
        Stop();
        return;
    }
    // The member is set before playing, so GetCurrentItemInstance already answers with this item
    // while Play runs.
    mpSoloItemInstance = CreateSoloItemInstance(itemName);
    if (!mpSoloItemInstance) {
        Stop();
        return;
    }
    PlaySoloItemInstance();
}

void DialogInstance::SetActiveBranch(const String& dialogName, const String& branchName)
{
    if (mStepDepth > 0) {
        mBranchRequests.Add(BranchRequest{dialogName, branchName});
        return;
    }
    // Taken even though no entry is running: scripts woken while the old branches are deleted then
    // queue their requests instead of changing the stack halfway.
    Step step(this);
    ApplyActiveBranch(dialogName, branchName);
}

void DialogInstance::ApplyActiveBranch(const String& dialogName, const String& branchName)
{
    DialogDialogInstance* instance = FindDialogInstanceByName(dialogName);
    if (!instance) {
        // Made with the start branch, which SetBranch below replaces straight away. An unknown
        // dialog drops the request without stopping the run.
        instance = CreateDialogInstance(dialogName, String());
        if (!instance)
            return;
        mDialogInstances[dialogName] = instance;
    }
    SetDialogInstanceBranch(instance, branchName);
}

void DialogInstance::Stop()
{
    int id = LookUpRunId();
    // Finished before anyone is told: a reset made by a waiter does not tell
    // them again.
    mbFinished = true;
    mStopCallbacks.Call(&id, GetMetaClassDescription<int>());
    // Cleared after the callbacks, which can therefore still read the name of the dialog that
    // ended.
    mActiveDialogName.clear();
}

void DialogInstance::Update()
{
    Step step(this);
    // Only the active dialog is stepped; others used earlier in the run keep their stacks
    // untouched.
    const auto active = mDialogInstances.find(mActiveDialogName);
    if (active != mDialogInstances.end() && UpdateDialogInstance(active->second)) {
        // All dialog instances go, not only the finished one, and before Stop, so waiters find no
        // element instance of a dialog still there.
        DeleteDialogInstances();
        Stop();
    }
    if (mpSoloItemInstance && UpdateSoloItemInstance(mpSoloItemInstance)) {
        DeleteSoloItemInstance();
        Stop();
    }
}

void DialogInstance::NotifyNewChoice()
{
    if (mpNewChoiceNotifier)
        mpNewChoiceNotifier(LookUpRunId());
}

DialogDialogInstance* DialogInstance::GetActiveDialogInstance() const
{
    const auto active = mDialogInstances.find(mActiveDialogName);
    return active != mDialogInstances.end() ? active->second : nullptr;
}

DialogDialogInstance* DialogInstance::FindDialogInstanceByName(const String& dialogName) const
{
    for (const auto& [name, instance] : mDialogInstances) {
        if (instance && DialogInstanceHasName(instance, dialogName))
            return instance;
    }
    return nullptr;
}

bool DialogInstance::HasBGChore(const String& choreName) const
{
    return mBGChores.find(choreName) != mBGChores.end();
}

void DialogInstance::AddBGChore(const String& choreName, int priority)
{
    // A repeated request does not start a second controller: it moves the playing one to the new
    // priority. Asked for at -978 and then at -958, the chore plays at -958; one removal puts it
    // back to -978 and the next ends it.
    const auto existing = mBGChores.find(choreName);
    if (existing != mBGChores.end()) {
        if (existing->second.mChorePBC)
            existing->second.mChorePBC->SetPriority(priority);
        existing->second.mPriorityStack.Add(priority);
        return;
    }
    BGChoreState& state = mBGChores[choreName];
    const Handle<Chore> handle(choreName);
    Chore* chore = handle.GetObject();
    // A chore that does not load keeps its place in the stack and plays
    // nothing.
    if (chore) {
        const float fade = (chore->mFlags.mFlags & kChoreFades) ? GetDefaultChoreBlendTime() : 0.0f;
        DialogManager* manager = DialogManager::Get();
        // The manager carries this run's id just while the controller is made, and is put back to
        // -1 right after.
        if (manager)
            manager->SetChorePlayingId(mID.mID);
        state.mChorePBC = PlaybackController::Create();
        if (state.mChorePBC) {
            chore->CreatePlayback(priority, nullptr, state.mChorePBC, false);
            // Set or cleared outright, so the chore's own bit decides, whatever CreatePlayback
            // left in the flags.
            if (chore->mFlags.mFlags & kChoreLoops)
                state.mChorePBC->mFlags |= PlaybackController::eLooping;
            else
                state.mChorePBC->mFlags &= ~PlaybackController::eLooping;
        }
        if (manager)
            manager->SetChorePlayingId(-1);
        if (state.mChorePBC) {
            if (fade > 0.0f)
                state.mChorePBC->FadeIn(fade, PlaybackController::eFadeLinear);
            else
                state.mChorePBC->Play();
        }
    }
    state.mPriorityStack.Add(priority);
}

// Takes off the newest request, whoever made it. The name is read again after the entry is erased,
// so it must not be a reference to the map's own key.
void DialogInstance::RemoveBGChore(const String& choreName)
{
    const auto found = mBGChores.find(choreName);
    if (found == mBGChores.end())
        return;
    BGChoreState& state = found->second;
    if (!state.mPriorityStack.IsEmpty())
        state.mPriorityStack.RemoveElement(state.mPriorityStack.GetSize() - 1);
    if (!state.mPriorityStack.IsEmpty()) {
        if (state.mChorePBC)
            state.mChorePBC->SetPriority(state.mPriorityStack[state.mPriorityStack.GetSize() - 1]);
        return;
    }
    // Out of the map first: ending the controller calls back into scripts.
    const Ptr<PlaybackController> controller = state.mChorePBC;
    // From here on state refers to an erased entry; the Ptr copied above keeps the controller
    // alive until it has been ended.
    mBGChores.erase(found);
    if (!controller)
        return;
    const Handle<Chore> handle(choreName);
    Chore* chore = handle.GetObject();
    const float blend = GetDefaultChoreBlendTime();
    // Without the fade bit, with a blend time of 0, or when the chore no longer loads, the
    // controller ends at once.
    if (chore && (chore->mFlags.mFlags & kChoreFades) && blend > 0.0f)
        controller->FadeOut(blend, PlaybackController::eFadeLinear);
    else
        controller->End();
}

void DialogInstance::RemoveAllBGChores()
{
    // Names are copied out first, since RemoveBGChore erases from the map that would otherwise be
    // walked.
    DCArray<String> names;
    for (const auto& [name, state] : mBGChores)
        names.Add(name);
    for (const String& name : names) {
        ConsolePrintf(2, nullptr, "Removing BG Chore: %s\n", name.c_str());
        // Every element instance's request goes: a chore asked for twice
        // must not outlive its run.
        while (HasBGChore(name))
            RemoveBGChore(name);
    }
}
