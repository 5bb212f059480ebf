#include "dlg/manager/DlgManager.h"

#include "core/console/ConsoleBase.h"
#include "dlg/chains/DlgNodeChainContext.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/kinds/DlgClassRegistry.h"
#include "dlg/kinds/DlgExchangeChoreAgentRemap.h"
#include "dlg/kinds/DlgKindTable.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/seams/DlgProceduralSeam.h"
#include "meta/ContainerDescriptions.h"
#include "script/ScriptManager.h"

namespace {

const Symbol kPostExitScriptCalls("post_exit_script_calls");

void CallWithId(Callbacks& callbacks, int id)
{
    callbacks.Call(&id, GetMetaClassDescription<int>());
}

// The texts a run left to be run at its end; a value of another type (an
// edited saved game) is skipped with a warning.
DCArray<String> PostExitCalls(DlgInstance& instance)
{
    DCArray<String> calls;
    PropertySet* props = instance.GetRuntimeStateProps();
    if (!props || !props->ExistKey(kPostExitScriptCalls, true))
        return calls;
    if (const DCArray<String>* stored = props->GetKeyValuePtr<DCArray<String>>(kPostExitScriptCalls, true))
        calls = *stored;
    else
        ConsolePrintf(0, nullptr, "Warning, dialog %d: \"post_exit_script_calls\" is not a list of texts; skipped.\n",
                      instance.miUniqueID);
    return calls;
}

} // namespace

MetaClassDescription* DlgManager::StopCommand::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[3];
    static const MetaMemberRow kRows[3] = {
        {"mInstanceID", MetaMemberOffset(&StopCommand::mInstanceID), 0, &::GetMetaClassDescription<int>},
        {"mbRetireNow", MetaMemberOffset(&StopCommand::mbRetireNow), 0, &::GetMetaClassDescription<bool>},
        {"mbNotify", MetaMemberOffset(&StopCommand::mbNotify), 0, &::GetMetaClassDescription<bool>},
    };
    description->mLifecycle = &MetaLifecycle<StopCommand>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

DlgManager::DlgManager()
{
    SetModeBits(eModeJumpsAndStops | eModeEvaluation);
}

DlgManager::~DlgManager() = default;

void DlgManager::Initialize()
{
    if (!DlgIsSystem20Enabled() || spManager)
        return;
    spManager = new DlgManager();
    DlgNodeChainContext::RegisterContexts();
    RegisterDlgKinds();
    spManager->mbInitialized = true;
}

void DlgManager::Shutdown()
{
    if (!spManager || !spManager->mbInitialized)
        return;
    ClearGlobals();
    spManager->Clear();
    ClearNodeRegistry();
    ClearChildRegistry();
    spManager->mbInitialized = false;
    delete spManager;
    spManager = nullptr;
}

Callbacks& DlgManager::GetDialogBeginCallbacks()
{
    static Callbacks sCallbacks;
    return sCallbacks;
}

Callbacks& DlgManager::GetDialogEndCallbacks()
{
    static Callbacks sCallbacks;
    return sCallbacks;
}

void DlgManager::ClearGlobals()
{
    GetDialogBeginCallbacks().Clear();
    GetDialogEndCallbacks().Clear();
    DlgExecutor::ClearNodeCallbacks();
    DlgChoiceRegister::ClearCallbacks();
}

Handle<PropertySet> DlgManager::GetDlgStateProps()
{
    return DlgContext::GetDialogStateProps();
}

void DlgManager::ClearDlgStateProps()
{
    if (PropertySet* props = GetDlgStateProps().GetObject())
        props->Clear();
}

void DlgManager::StopInstance(int id, bool retireNow, bool notify)
{
    if (mbUpdating) {
        mStopQueue.Add(StopCommand{id, retireNow, notify});
        return;
    }
    DlgExecutor::StopInstance(id, retireNow, notify);
}

void DlgManager::OnDialogBegin(const Ptr<DlgInstance>& instance)
{
    if (instance && instance->GetRunMode() == DlgContext::eLiveRun)
        CallWithId(GetDialogBeginCallbacks(), instance->miUniqueID);
}

void DlgManager::OnDialogEnd(const Ptr<DlgInstance>& instance)
{
    if (!instance || instance->GetRunMode() != DlgContext::eLiveRun)
        return;
    // The end callbacks find the run without choices on offer.
    DlgChoiceRegister::ClearDialogChoices(instance.get());
    DlgProceduralSeam::Get().IdleManagerFadeOutGroup(instance->GetNameSymbol());
    CallWithId(GetDialogEndCallbacks(), instance->miUniqueID);
    const DCArray<String> calls = PostExitCalls(*instance);
    for (int i = 0; i < calls.GetSize(); ++i)
        if (!calls[i].empty())
            ScriptManager::ExecuteCommand(calls[i]);
}

void DlgManager::StopAllAndClearRemap()
{
    // Every scene change and restore ends every run: the threads waiting on
    // one are told, as when it ends, or they would sleep for ever.
    std::vector<int> ids;
    for (const Ptr<DlgInstance>& instance : GetRunning())
        ids.push_back(instance->miUniqueID);
    for (int id : ids)
        StopInstance(id, true, true);
    ClearExchangeChoreAgentRemap();
}

void DlgManager::Update()
{
    mbUpdating = true;
    // Choices taken since the last frame become jumps before the step. A
    // copy: taking a choice may end runs. The copy's storage is kept from
    // frame to frame (an update within this one finds none and makes its own).
    std::vector<Ptr<DlgInstance>> running = std::move(mRunningCopy);
    running.assign(GetRunning().begin(), GetRunning().end());
    for (const Ptr<DlgInstance>& instance : running)
        DlgChoiceRegister::UpdateInstanceChoices(*instance);
    running.clear();
    mRunningCopy = std::move(running);
    DlgExecutor::Update();
    mbUpdating = false;
    // Only those queued by now: stops asked for by these happen at once.
    std::vector<StopCommand> queued = std::move(mStopCopy);
    queued.assign(mStopQueue.begin(), mStopQueue.end());
    mStopQueue.Clear();
    for (const StopCommand& stop : queued)
        StopInstance(stop.mInstanceID, stop.mbRetireNow, stop.mbNotify);
    queued.clear();
    mStopCopy = std::move(queued);
}
