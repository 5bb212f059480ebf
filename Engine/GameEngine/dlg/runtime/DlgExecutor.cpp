#include "dlg/runtime/DlgExecutor.h"

#include <algorithm>

#include "core/console/ConsoleBase.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/graph/DlgChild.h"
#include "dlg/graph/DlgChildSet.h"
#include "dlg/graph/DlgNode.h"

namespace {

const Symbol kIsPaused("is_paused");

// Runs and updates currently open on the stack, across every executor.
int gNesting = 0;

struct NestingScope {
    NestingScope() { ++gNesting; }
    ~NestingScope() { --gNesting; }
};

bool IsPaused(DlgInstance& instance)
{
    PropertySet* props = instance.GetRuntimeStateProps();
    const bool* paused = props ? props->GetKeyValuePtr<bool>(kIsPaused, true) : nullptr;
    return paused && *paused;
}

} // namespace

DlgExecutor::~DlgExecutor()
{
    Clear();
}

int DlgExecutor::TransitionFlagsFor(int modeBits)
{
    int flags = 0;
    if (modeBits & (eModeJumpsAndStops | eModeEvaluation))
        flags |= eActOnJumps;
    if (modeBits & (eModeJumpsAndStops | eModeStops))
        flags |= eActOnStops;
    if ((modeBits & eModeEvaluation) && !(modeBits & eModeJumpsAndStops))
        flags |= eActOnEvaluationStops;
    return flags;
}

int DlgExecutor::RunDlg(const Ptr<DlgContext>& context, const DlgObjID& startId, bool stepNow)
{
    if (!context)
        return UID::InvalidID();
    Dlg* dlg = context->GetDlgHandle().GetObject();
    DlgNode* start = dlg && !startId.IsNull() ? dlg->FindByID(startId) : nullptr;
    if (!start)
        return UID::InvalidID();
    if (gNesting >= kMaxNesting) {
        ConsolePrintf(0, nullptr, "Dialog \"%s\" not started: dialogs nested more than %d deep.\n",
                      context->GetDlgHandle().GetObjectName().c_str(), kMaxNesting);
        return UID::InvalidID();
    }
    NestingScope nesting;
    Ptr<DlgInstance> instance(new DlgInstance(*context, Handle<Dlg>(), startId));
    instance->Start();
    // Made for the veto alone, as the kinds' makers expect to be asked.
    Ptr<DlgContext> check(start->CreateInstance(context, Handle<Dlg>()).get());
    if (!CanRunNodeInstance(check))
        return UID::InvalidID();
    check.reset();
    mRunning.push_back(instance);
    OnDialogBegin(instance);
    if (stepNow) {
        instance->Update();
        instance->ProcessPendingTransition(TransitionFlagsFor(mModeBits));
    }
    return context->miUniqueID;
}

int DlgExecutor::RunDlgByName(const Ptr<DlgContext>& context, Symbol startName, bool stepNow)
{
    Dlg* dlg = context ? context->GetDlgHandle().GetObject() : nullptr;
    DlgNode* start = dlg ? dlg->FindNodeByName(startName) : nullptr;
    return start ? RunDlg(context, start->GetID(), stepNow) : UID::InvalidID();
}

int DlgExecutor::RunDlgFromHandle(const Ptr<DlgContext>& context, const DlgObjID& nodeId, const DlgObjID& childId,
                                  bool stepNow)
{
    Dlg* dlg = context ? context->GetDlgHandle().GetObject() : nullptr;
    DlgNode* node = dlg && !nodeId.IsNull() ? dlg->FindByID(nodeId) : nullptr;
    if (!node || childId.IsNull())
        return UID::InvalidID();
    int index = -1;
    const Ptr<DlgChildSet> set = node->FindChildSetContaining(childId, nullptr, &index);
    const Ptr<DlgChild> child = set ? set->GetChild(index) : Ptr<DlgChild>();
    if (!child)
        return UID::InvalidID();
    const Ptr<DlgNodeInstance> nodeInstance = node->CreateInstance(context, Handle<Dlg>());
    const Ptr<DlgChildInstance> childInstance =
        nodeInstance ? nodeInstance->CreateChildInstance(childId) : Ptr<DlgChildInstance>();
    if (!CanRunNodeInstance(Ptr<DlgContext>(childInstance.get())))
        return UID::InvalidID();
    if (childInstance) {
        childInstance->VisitNow();
        if (context->GetRunMode() == DlgContext::eLiveRun)
            childInstance->MarkChildExecuted(*context);
    }
    return RunDlg(context, child->mLink.GetID(), stepNow);
}

void DlgExecutor::Update()
{
    NestingScope nesting;
    const int flags = TransitionFlagsFor(mModeBits);
    // Runs retired while the walk is under way wait for its end: taking one
    // out of the list now would move the next one under the walk's index.
    ++mWalkDepth;
    // The finished runs, in storage kept from update to update (an update
    // within this one finds none and makes its own).
    std::vector<int> done = std::move(mDoneScratch);
    done.clear();
    // Only those running when the update began; the vector may grow (and
    // move) while nodes start dialogs, so each is taken by index.
    const size_t count = mRunning.size();
    for (size_t i = 0; i < count && i < mRunning.size(); ++i) {
        const Ptr<DlgInstance> instance = mRunning[i];
        // A stopped instance waiting to go is not stepped: it would finish
        // and call its end callbacks a second time.
        if (IsPaused(*instance) ||
            std::find(mRetireQueue.begin(), mRetireQueue.end(), instance->miUniqueID) != mRetireQueue.end())
            continue;
        for (int passes = 0;;) {
            if (instance->Update() == DlgInstance::eFinished) {
                done.push_back(instance->miUniqueID);
                break;
            }
            if (!instance->ProcessPendingTransition(flags))
                break;
            if (++passes == kPassLimit) {
                done.push_back(instance->miUniqueID);
                break;
            }
        }
    }
    --mWalkDepth;
    if (mWalkDepth > 0) {
        // A walk of this executor is still under way further out: it retires them.
        for (int id : done)
            QueueRetirement(id);
    } else {
        for (int id : done)
            RetireInstance(id);
        // The queue swaps with a spare: both keep their storage.
        std::vector<int> queued = std::move(mRetireSpare);
        queued.swap(mRetireQueue);
        mRetireQueue.clear();
        for (int id : queued)
            RetireInstance(id);
        queued.clear();
        if (queued.capacity() > mRetireSpare.capacity())
            mRetireSpare = std::move(queued);
    }
    done.clear();
    if (done.capacity() > mDoneScratch.capacity())
        mDoneScratch = std::move(done);
}

void DlgExecutor::StopInstance(int id, bool immediate, bool notify)
{
    if (const Ptr<DlgInstance> instance = FindInstance(id)) {
        instance->StopCurrentNode();
        if (notify)
            instance->CallEndCallbacks();
    }
    if (immediate)
        RetireInstance(id);
    else
        mRetireQueue.push_back(id);
}

void DlgExecutor::StopAll()
{
    std::vector<int> ids;
    for (const Ptr<DlgInstance>& instance : mRunning)
        ids.push_back(instance->miUniqueID);
    for (int id : ids)
        StopInstance(id, true, false);
}

void DlgExecutor::StopAfterNodeCompletes(int id, bool flag)
{
    if (const Ptr<DlgInstance> instance = FindInstance(id))
        instance->GetInnermostInstance()->SetStopAfterNode(flag);
}

void DlgExecutor::Pause(int id)
{
    const Ptr<DlgInstance> instance = FindInstance(id);
    if (!instance)
        return;
    if (PropertySet* props = instance->GetRuntimeStateProps())
        props->SetKeyValue(kIsPaused, true, true);
    if (const Ptr<DlgNodeInstance> node = instance->GetInnermostInstance()->GetCurrentNodeInstance())
        node->Pause();
}

void DlgExecutor::Resume(int id)
{
    const Ptr<DlgInstance> instance = FindInstance(id);
    if (!instance)
        return;
    if (const Ptr<DlgNodeInstance> node = instance->GetInnermostInstance()->GetCurrentNodeInstance())
        node->Resume();
    if (PropertySet* props = instance->GetRuntimeStateProps())
        props->SetKeyValue(kIsPaused, false, true);
}

Ptr<DlgInstance> DlgExecutor::FindInstance(int id) const
{
    for (const Ptr<DlgInstance>& instance : mRunning)
        if (instance->miUniqueID == id)
            return instance;
    return Ptr<DlgInstance>();
}

void DlgExecutor::QueueRetirement(int id)
{
    if (std::find(mRetireQueue.begin(), mRetireQueue.end(), id) == mRetireQueue.end())
        mRetireQueue.push_back(id);
}

void DlgExecutor::RetireInstance(int id)
{
    if (mWalkDepth > 0) {
        QueueRetirement(id);
        return;
    }
    for (size_t i = 0; i < mRunning.size(); ++i) {
        if (mRunning[i]->miUniqueID != id)
            continue;
        const Ptr<DlgInstance> instance = mRunning[i];
        OnDialogEnd(instance);
        ClearChoicesAtEnd(*instance);
        // Found again: the callback may have changed the set.
        for (size_t j = 0; j < mRunning.size(); ++j)
            if (mRunning[j] == instance) {
                mRunning.erase(mRunning.begin() + long(j));
                break;
            }
        return;
    }
}

void DlgExecutor::ClearChoicesAtEnd(DlgInstance& instance)
{
    // The waiting choices hold the run's shared state, which holds them: a
    // live run's outermost instance lets go of them on every way out, on
    // any executor. Nested runs leave them to it.
    if (!instance.IsNested() && instance.GetRunMode() == DlgContext::eLiveRun)
        DlgChoiceRegister::ClearDialogChoices(&instance);
}

void DlgExecutor::RetireInstance(const Ptr<DlgInstance>& instance)
{
    const auto at = std::find(mRunning.begin(), mRunning.end(), instance);
    if (at == mRunning.end())
        return;
    const Ptr<DlgInstance> held = instance;
    OnDialogEnd(held);
    ClearChoicesAtEnd(*held);
    const auto again = std::find(mRunning.begin(), mRunning.end(), held);
    if (again != mRunning.end())
        mRunning.erase(again);
}

void DlgExecutor::Clear()
{
    std::vector<int> ids;
    for (const Ptr<DlgInstance>& instance : mRunning)
        ids.push_back(instance->miUniqueID);
    for (int id : ids)
        RetireInstance(id);
}
