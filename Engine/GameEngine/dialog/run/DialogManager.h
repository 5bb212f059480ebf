#pragma once

#include <map>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "dialog/run/DialogInstance.h"
#include "meta/MetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class DialogItem;
class DialogResource;

// The one runner of classic dialogs. Scripts ask it to run an interactive
// dialog or a solo item of a resource; each run gets a positive id and, from
// the next update on, a DialogInstance stepped once a frame until it is
// finished and reaped. At most one interactive dialog is current; any number
// of solo items run beside it. It also keeps the chore-agent remap of dialog
// chores, the behaviour switches of old content and the function called when
// an exchange plays again. It does nothing while the node-graph dialogs are
// on. One object, made when the dialog library is installed. Main thread
// only.
//
// A run is deleted only while nothing of the manager is on the stack: the
// callbacks it calls (stop callbacks that wake script threads, the UI's
// events) may run scripts that stop, reset or start runs, so a run dropped
// meanwhile is kept until the outermost call is over.
class DialogManager {
public:
    // A run asked for that starts at the next update. The instance belongs
    // to the manager, not to the record: destroying or overwriting a record
    // leaves it alone.
    struct Pending {
        // Spelled out: the map below asks for them while the manager is
        // still being declared.
        Pending() {}
        Pending(DialogInstance* instance, const String& name, const String& secondName)
            : mpInstance(instance), mName(name), mSecondName(secondName)
        {
        }

        DialogInstance* mpInstance = nullptr;
        // The dialog or solo-item name asked for.
        String mName;
        // Empty when the request gave none.
        String mSecondName;

        static const char* GetMetaTypeName() { return "DialogManager::Pending"; }
        // The record's size and lifecycle; no members, no operations: the
        // map of pending runs is no reflected member and is never stored.
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d);
    };

    // The behaviour switches (never cleared but by a new manager).
    enum : int {
        eBCEnterItemBehavior = 1,
        eBCItemExecuteBehavior = 2,
        eBGChoreBehaviorVersion2 = 4,
        eAllowDispTextForEmptyExchanges = 8,
    };

    DialogManager();
    // Reset.
    ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // Null while the dialog library is not installed.
    static DialogManager* Get() { return spManager; }

    // A new run of the dialog or solo item of that name (letter case
    // ignored), begun at the next update; -1, creating nothing, for a
    // resource that does not load or a name that is both or neither.
    int RunDialog(const Handle<DialogResource>& resource, const String& name, const String& branchName);
    // The running run goes on with another dialog of its resource at the next
    // update; false when no run has that id.
    bool QueueContinue(int runId, const String& dialogName, const String& branchName);

    // False when the id is nowhere. A running run stops and is reaped at the
    // next update; one that never started is dropped at once, its waiters
    // told first.
    bool StopInstance(int runId);
    void StopAll();
    // Deletes every run and forgets the remap. Each run's waiters are told
    // as if it had ended; no other callback runs.
    void Reset();

    DialogInstance* GetDialogInstance(int runId) const;
    bool IsInstanceRunning(int runId) const { return mRunning.count(runId) != 0; }
    DialogInstance* GetCurrentInstance() const;
    // The current run; else the one run playing a solo item; else -1.
    int GetCurrentInstanceId() const;
    int GetInstanceId(const DialogInstance* instance) const;
    bool IsActive() const;
    int CountSoloItemInstances() const;
    Ptr<DialogItem> GetPendingSoloItem(int runId) const;
    void AdvanceCurrentLine(int runId);
    void AdvanceAllCurrentLines();
    // The running runs whose current item is playing a line.
    int CountRunningLines() const;

    void SetExchangeRepeatedCallback(const String& functionName) { mExchangeRepeatedCallback = functionName; }
    const String& GetExchangeRepeatedCallback() const { return mExchangeRepeatedCallback; }
    // Calls the named global function with the exchange id, when a name is
    // set; a missing function is reported, its results ignored.
    void CallExchangeRepeatedCallback(unsigned exchangeId);
    void SetChoreAgentRemap(const Map<String, String>& remap);
    const Map<String, String>& GetChoreAgentRemap() const { return mChoreAgentRemap; }
    void QueueRuntimeStateCheck(const String& keyName) { mRuntimeStateNames.Add(keyName); }

    int GetBehaviorFlags() const { return mBehaviorFlags; }
    void SetBehaviorFlag(int flag) { mBehaviorFlags |= flag; }
    int GetCurrentId() const { return mCurrentId; }
    int GetChorePlayingId() const { return mChorePlayingId; }
    void SetChorePlayingId(int runId) { mChorePlayingId = runId; }
    int GetStartId() const { return mStart.mId; }
    // The id the next request tries first (tests).
    void SetNextId(int id) { mNextId = id > 0 ? id : 1; }
    bool IsPending(int runId) const { return mPending.count(runId) != 0; }
    // Stores a copy of the record under the run's id, in place of any other.
    void SetPendingRun(int runId, const Pending& record);
    // The runs waiting to start, by id (tests and the debugger look).
    const Map<int, Pending>& GetPendingRuns() const { return mPending; }

    // The frame's step, after the scripts': the runs, the reaping with the
    // dialog-end callbacks, then the runs asked for meanwhile.
    void Update();

    // Between the two, runs dropped are kept alive (deleted at the outermost
    // ReleaseRuns): for code of a run that calls scripts from outside the
    // manager's own calls (a choice taken, an exchange's chore ending).
    void HoldRuns() { ++mBusyDepth; }
    void ReleaseRuns();

private:
    class Busy;
    // The run is nowhere now: its waiters are told (when asked), then it is
    // deleted, or kept until the outermost call is over.
    void Drop(DialogInstance* instance, bool notify);
    void Dispose(DialogInstance* instance);
    int NextId();
    void CheckRuntimeState();
    void StartWaitingDialog();
    void StartPendingSoloItems();

    static inline DialogManager* spManager = nullptr;

    std::map<int, DialogInstance*> mRunning;
    Map<int, Pending> mPending;
    DCArray<String> mRuntimeStateNames;
    // The start slot: the run the next update begins, or continues.
    struct StartSlot {
        int mId = -1;
        DialogInstance* mpInstance = nullptr;
        String mDialogName;
        String mBranchName;
        bool mbContinue = false;
    };
    StartSlot mStart;
    int mBehaviorFlags = 0;
    int mCurrentId = -1;
    int mNextId = 1;
    int mChorePlayingId = -1;
    Map<String, String> mChoreAgentRemap;
    String mExchangeRepeatedCallback;

    int mBusyDepth = 0;
    DCArray<DialogInstance*> mDisposed;
    // The runs an update steps, kept so a frame allocates nothing.
    struct Step {
        int mId;
        DialogInstance* mpInstance;
    };
    DCArray<Step> mSteps;
    // Counts changes to mRunning: while it holds still, a step's snapshot is
    // exact and no lookup is needed.
    uint32_t mRunningEdits = 0;
};

// The run-time store of classic dialogs, "runtime_dialog_logic.prop", kept
// by the save games.
namespace dialog_logic_props {

inline constexpr const char* kName = "runtime_dialog_logic.prop";

Handle<PropertySet> GetDialogLogicProps();
// Fetches the set and keeps it from being unloaded.
void InitDialogLogicProps();
// Removes every key.
void ClearDialogLogicProps();
// The engine's shutdown: the manager reset, then the set emptied.
void ResetDialogRuntime();

} // namespace dialog_logic_props
