#include "dialog/run/DialogManager.h"

#include <climits>

#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/ui/DialogUI.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "meta/ContainerElement.h"
#include "meta/CoreTypeDescriptions.h"
#include "resource/HandleObjectInfo.h"
#include "script/ScriptManager.h"
#include "shell/seams/ServicesSeam.h"

#include "lua.h"

namespace {

constexpr const char* kChannel = "Dialog System";

void FireUI(DialogUI::Event event, int runId)
{
    if (DialogUI* ui = DialogUI::Get())
        ui->Fire(event, runId);
}

void NotifyNewChoice(int runId)
{
    FireUI(DialogUI::eNewChoice, runId);
}

} // namespace

// Keeps runs dropped meanwhile alive until the outermost call is over.
class DialogManager::Busy {
public:
    explicit Busy(DialogManager& manager) : mManager(manager) { mManager.HoldRuns(); }
    ~Busy() { mManager.ReleaseRuns(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    DialogManager& mManager;
};

void DialogManager::ReleaseRuns()
{
    if (--mBusyDepth > 0)
        return;
    while (!mDisposed.IsEmpty()) {
        DialogInstance* instance = mDisposed[0];
        mDisposed.RemoveElement(0);
        ++mBusyDepth;
        delete instance;
        --mBusyDepth;
    }
}

DialogManager::DialogManager()
{
    // The map of pending runs has no description of its own: its owner tells
    // the container operations what its records are.
    MetaTypeOf<Pending>::Install();
    MetaTypeOf<int>::Install();
    spManager = this;
}

void DialogManager::SetPendingRun(int runId, const Pending& record)
{
    Pending& stored = mPending[runId];
    stored.mpInstance = record.mpInstance;
    stored.mName = record.mName;
    stored.mSecondName = record.mSecondName;
}

DialogManager::~DialogManager()
{
    Reset();
    if (spManager == this)
        spManager = nullptr;
}

int DialogManager::NextId()
{
    auto advance = [](int id) { return id == INT_MAX ? 1 : id + 1; };
    // Past a wrap an id may still be waiting or pending too: handing it out
    // again would lose that run, so every id held anywhere is skipped. Every
    // id may be held only in theory; the walk ends after a full turn.
    auto held = [this](int id) { return mRunning.count(id) || mPending.count(id) || id == mStart.mId; };
    for (int tries = 0; held(mNextId) && tries < INT_MAX; ++tries)
        mNextId = advance(mNextId);
    const int id = mNextId;
    mNextId = advance(mNextId);
    return id;
}

void DialogManager::Dispose(DialogInstance* instance)
{
    if (!instance)
        return;
    if (mBusyDepth > 0) {
        mDisposed.Add(instance);
        return;
    }
    Busy busy(*this);
    delete instance;
}

void DialogManager::Drop(DialogInstance* instance, bool notify)
{
    if (!instance)
        return;
    Busy busy(*this);
    if (notify)
        instance->Stop();
    Dispose(instance);
}

int DialogManager::RunDialog(const Handle<DialogResource>& resource, const String& name, const String& branchName)
{
    DialogResource* object = resource.GetObject();
    if (!object) {
        ConsolePrintf(0, kChannel, "Invalid handle to DialogResource\n");
        return -1;
    }
    const Ptr<DialogDialog> dialog = object->FindDialog(name);
    const Ptr<DialogItem> item = object->FindSoloItem(name, false);
    if (dialog && item) {
        ConsolePrintf(0, kChannel, "Error: Dialog resource \"%s\" has both a dialog and solo item with name \"%s\"\n",
                      resource.GetObjectName().c_str(), name.c_str());
        return -1;
    }
    if (!dialog && !item) {
        ConsolePrintf(0, kChannel,
                      "Error: Dialog resource \"%s\" has neither a dialog nor solo item with name \"%s\"\n",
                      resource.GetObjectName().c_str(), name.c_str());
        return -1;
    }
    Busy busy(*this);
    const int id = NextId();
    auto* instance = new DialogInstance(resource, &NotifyNewChoice);
    instance->SetID(id);
    if (item) {
        SetPendingRun(id, Pending{instance, name, String()});
        return id;
    }
    if (GetDialogInstance(mCurrentId))
        StopInstance(mCurrentId);
    // A request still waiting gives way; its waiters are told, and its run,
    // unless it is a running one asked to continue, is dropped.
    DialogInstance* replaced = mStart.mbContinue ? nullptr : mStart.mpInstance;
    mStart = StartSlot{id, instance, name, branchName, false};
    Drop(replaced, true);
    return id;
}

bool DialogManager::QueueContinue(int runId, const String& dialogName, const String& branchName)
{
    const auto running = mRunning.find(runId);
    if (running == mRunning.end() || !running->second)
        return false;
    DialogInstance* instance = running->second;
    if (runId == mCurrentId) {
        DialogDialogInstance* active = instance->GetActiveDialogInstance();
        if (active && instance->FindDialogInstanceByName(dialogName) == active) {
            ConsolePrintf(0, kChannel, "trying to run dialog twice\n");
            return true;
        }
    }
    Busy busy(*this);
    DialogInstance* replaced = mStart.mbContinue || mStart.mpInstance == instance ? nullptr : mStart.mpInstance;
    mStart = StartSlot{runId, instance, dialogName, branchName, true};
    Drop(replaced, true);
    return true;
}

bool DialogManager::StopInstance(int runId)
{
    Busy busy(*this);
    const auto running = mRunning.find(runId);
    if (running != mRunning.end()) {
        if (running->second)
            running->second->Stop();
        return true;
    }
    if (runId != -1 && runId == mStart.mId) {
        DialogInstance* instance = mStart.mpInstance;
        const bool reused = mStart.mbContinue;
        mStart = StartSlot();
        if (!reused)
            Drop(instance, true);
        return true;
    }
    const auto pending = mPending.find(runId);
    if (pending != mPending.end()) {
        DialogInstance* instance = pending->second.mpInstance;
        mPending.erase(pending);
        Drop(instance, true);
        return true;
    }
    return false;
}

void DialogManager::StopAll()
{
    Busy busy(*this);
    // By id: a stop callback may start or stop runs.
    DCArray<int> ids;
    for (const auto& [id, instance] : mRunning)
        ids.Add(id);
    for (int id : ids) {
        const auto running = mRunning.find(id);
        if (running != mRunning.end() && running->second)
            running->second->Stop();
    }
    DialogInstance* waiting = mStart.mbContinue ? nullptr : mStart.mpInstance;
    mStart = StartSlot();
    Drop(waiting, true);
    Map<int, Pending> pending;
    pending.swap(mPending);
    for (auto& [id, entry] : pending)
        Drop(entry.mpInstance, true);
}

void DialogManager::Reset()
{
    Busy busy(*this);
    std::map<int, DialogInstance*> running;
    running.swap(mRunning);
    ++mRunningEdits;
    DialogInstance* waiting = mStart.mbContinue ? nullptr : mStart.mpInstance;
    mStart = StartSlot();
    Map<int, Pending> pending;
    pending.swap(mPending);
    mChoreAgentRemap.clear();
    mCurrentId = -1;
    // Every scene change resets: a thread waiting on a run would sleep for
    // ever. The waiters are told as if the run had ended (no other callback
    // runs); the manager is empty by then, so what they start stays.
    for (auto& [id, instance] : running)
        Drop(instance, instance && !instance->IsFinished());
    Drop(waiting, waiting && !waiting->IsFinished());
    for (auto& [id, entry] : pending)
        Drop(entry.mpInstance, entry.mpInstance && !entry.mpInstance->IsFinished());
}

DialogInstance* DialogManager::GetDialogInstance(int runId) const
{
    const auto running = mRunning.find(runId);
    if (running != mRunning.end())
        return running->second;
    if (runId != -1 && runId == mStart.mId)
        return mStart.mpInstance;
    const auto pending = mPending.find(runId);
    return pending != mPending.end() ? pending->second.mpInstance : nullptr;
}

DialogInstance* DialogManager::GetCurrentInstance() const
{
    if (mCurrentId <= 0)
        return nullptr;
    const auto running = mRunning.find(mCurrentId);
    return running != mRunning.end() ? running->second : nullptr;
}

int DialogManager::GetCurrentInstanceId() const
{
    if (mCurrentId > 0)
        return mCurrentId;
    int found = -1;
    int count = 0;
    for (const auto& [id, instance] : mRunning) {
        if (instance && instance->GetSoloItemInstance()) {
            found = id;
            ++count;
        }
    }
    return count == 1 ? found : -1;
}

int DialogManager::GetInstanceId(const DialogInstance* instance) const
{
    if (!instance)
        return -1;
    for (const auto& [id, running] : mRunning) {
        if (running == instance)
            return id;
    }
    if (mStart.mpInstance == instance)
        return mStart.mId;
    for (const auto& [id, pending] : mPending) {
        if (pending.mpInstance == instance)
            return id;
    }
    return -1;
}

bool DialogManager::IsActive() const
{
    return !mRunning.empty() || mStart.mId != -1 || !mPending.empty();
}

int DialogManager::CountSoloItemInstances() const
{
    int count = 0;
    for (const auto& [id, instance] : mRunning) {
        if (instance && instance->GetSoloItemInstance())
            ++count;
    }
    return count;
}

Ptr<DialogItem> DialogManager::GetPendingSoloItem(int runId) const
{
    const auto pending = mPending.find(runId);
    if (pending == mPending.end() || !pending->second.mpInstance)
        return {};
    DialogResource* resource = pending->second.mpInstance->GetResource().GetObject();
    return resource ? resource->FindSoloItem(pending->second.mName, true) : Ptr<DialogItem>();
}

void DialogManager::AdvanceCurrentLine(int runId)
{
    const auto running = mRunning.find(runId);
    if (running != mRunning.end() && running->second)
        running->second->AdvanceCurrentLine();
}

void DialogManager::AdvanceAllCurrentLines()
{
    for (const auto& [id, instance] : mRunning) {
        if (instance)
            instance->AdvanceCurrentLine();
    }
}

void DialogManager::CallExchangeRepeatedCallback(unsigned exchangeId)
{
    if (mExchangeRepeatedCallback.empty())
        return;
    lua_State* L = ScriptManager::GetState();
    if (!L)
        return;
    // The function is looked up and called with the id as its argument, never
    // spliced into script text: a name from content changes no code.
    const int top = lua_gettop(L);
    int index = 0;
    if (ScriptManager::PushGlobalFunction(L, mExchangeRepeatedCallback, &index)) {
        lua_pushnumber(L, lua_Number(exchangeId));
        ScriptManager::ExecuteCall(L, index);
    }
    lua_settop(L, top);
}

void DialogManager::SetChoreAgentRemap(const Map<String, String>& remap)
{
    if (&remap == &mChoreAgentRemap)
        return;
    mChoreAgentRemap.clear();
    for (const auto& [from, to] : remap)
        mChoreAgentRemap[from] = to;
}

void DialogManager::CheckRuntimeState()
{
    PropertySet* store = dialog_logic_props::GetDialogLogicProps().GetObject();
    for (const String& name : mRuntimeStateNames) {
        if (!store)
            break;
        const Symbol key(name);
        // Element instances keep their state as a nested set; a handle to a
        // set counts too.
        PropertySet* nested = store->GetKeyValuePtr<PropertySet>(key, false);
        if (!nested) {
            auto* state = store->GetKeyValuePtr<Handle<PropertySet>>(key, false);
            nested = state ? state->GetObject() : nullptr;
        }
        if (nested && nested->GetNumKeys(false) == 0)
            store->RemoveKey(key);
    }
    mRuntimeStateNames.Clear();
}

void DialogManager::Update()
{
    if (DlgIsSystem20Enabled())
        return;
    Busy busy(*this);
    CheckRuntimeState();

    // By id, looked up afresh: a run's step may start, stop or reset runs.
    // The snapshot is checked against the map only once a step has changed
    // it: at a thousand runs the lookups were most of the update.
    mSteps.Clear();
    for (const auto& [id, instance] : mRunning)
        mSteps.Add(Step{id, instance});
    const uint32_t snapshotEdits = mRunningEdits;
    auto current = [&](const Step& step) -> DialogInstance* {
        if (mRunningEdits == snapshotEdits)
            return step.mpInstance;
        const auto running = mRunning.find(step.mId);
        return running != mRunning.end() ? running->second : nullptr;
    };
    DCArray<int> finishedIds;
    DCArray<DialogInstance*> finished;
    for (const Step& step : mSteps) {
        const int id = step.mId;
        if (mRunningEdits != snapshotEdits && !mRunning.count(id))
            continue;
        DialogInstance* instance = current(step);
        if (!instance) {
            if (id == mCurrentId)
                mCurrentId = -1;
            continue;
        }
        instance->Update();
        if (instance->IsFinished() && current(step) == instance) {
            finishedIds.Add(id);
            finished.Add(instance);
        }
    }
    for (int id : finishedIds)
        mRunning.erase(id);
    if (!finishedIds.IsEmpty())
        ++mRunningEdits;

    for (int i = 0; i < finished.GetSize(); ++i) {
        DialogInstance* instance = finished[i];
        const int id = finishedIds[i];
        const bool notify = instance->IsEndNotified();
        // A continue asked of a run that ended meanwhile has nothing left to
        // run.
        if (mStart.mpInstance == instance) {
            mStart = StartSlot();
        }
        Dispose(instance);
        if (id == mCurrentId)
            mCurrentId = -1;
        if (notify)
            FireUI(DialogUI::eDialogEnd, id);
        if (DialogUI* ui = DialogUI::Get())
            ui->EndTimedTexts(id);
    }
    StartWaitingDialog();
    StartPendingSoloItems();
}

void DialogManager::StartWaitingDialog()
{
    if (mStart.mId == -1)
        return;
    // The slot is emptied first: a request made by the begin callbacks waits
    // for the next update.
    const int id = mStart.mId;
    DialogInstance* instance = mStart.mpInstance;
    const String dialogName = mStart.mDialogName;
    const String branchName = mStart.mBranchName;
    const bool isContinue = mStart.mbContinue;
    mStart = StartSlot();
    if (!instance)
        return;
    if (!isContinue) {
        mRunning[id] = instance;
        ++mRunningEdits;
    }
    mCurrentId = id;
    FireUI(DialogUI::eDialogBegin, id);
    const auto running = mRunning.find(id);
    if (running != mRunning.end() && running->second == instance)
        instance->RunDialog(dialogName, branchName);
}

void DialogManager::StartPendingSoloItems()
{
    // The runs pending now, by id, each taken out of the map only as it
    // starts: a begin callback may stop or reset the later ones (which then
    // never begin, their waiters told), and the runs it asks for wait for
    // the next update.
    if (mPending.empty())
        return;
    DCArray<int> starting;
    for (const auto& [id, entry] : mPending)
        starting.Add(id);
    for (int id : starting) {
        const auto found = mPending.find(id);
        if (found == mPending.end())
            continue;
        const Pending entry = found->second;
        mPending.erase(found);
        DialogInstance* instance = entry.mpInstance;
        if (!instance)
            continue;
        mRunning[id] = instance;
        ++mRunningEdits;
        DialogResource* resource = instance->GetResource().GetObject();
        const Ptr<DialogItem> item = resource ? resource->FindSoloItem(entry.mName, false) : Ptr<DialogItem>();
        if (!item || item->mbSpoken)
            FireUI(DialogUI::eDialogBegin, id);
        const auto running = mRunning.find(id);
        if (running != mRunning.end() && running->second == instance)
            instance->RunSoloItem(entry.mName);
    }
}

namespace dialog_logic_props {

Handle<PropertySet> GetDialogLogicProps()
{
    return ServicesSeam::Get().SaveGameGetRuntimeProperties(String(kName));
}

void InitDialogLogicProps()
{
    const Handle<PropertySet> props = GetDialogLogicProps();
    if (HandleObjectInfo* record = props.GetHandleObjectInfo())
        record->SetNonPurgeable(true);
}

void ClearDialogLogicProps()
{
    if (PropertySet* props = GetDialogLogicProps().GetObject())
        props->ClearKeys(false);
}

void ResetDialogRuntime()
{
    InitDialogLogicProps();
    if (DialogManager* manager = DialogManager::Get())
        manager->Reset();
    ClearDialogLogicProps();
}

} // namespace dialog_logic_props
