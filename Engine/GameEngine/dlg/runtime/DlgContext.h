#pragma once

#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/UID.h"
#include "core/text/Symbol.h"
#include "dlg/resource/Dlg.h"
#include "dlg/runtime/DlgCounted.h"
#include "dlg/runtime/DlgPoolAllocator.h"
#include "dlg/runtime/DlgRunShared.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"

class DlgContextVisitor;
class DlgContextVisitorFactory;

// Everything a dialog run carries besides its place in the graph: the
// dialog, the run's id and mode, where lasting state is written, and the
// run's shared transient state and transition queue. Instances, node
// instances and child instances are contexts copied from the run's first,
// so they all share the id, the state and the queue.
class DlgContext : public DlgCounted, public UID::Owner {
public:
    enum RunMode : int { eLiveRun = 1, eEvaluation = 2, eCountingEvaluation = 3 };
    // The budget's answer when no budget is set.
    static constexpr int kNoBudget = -999;

    // A live run on no dialog, with no id, no state and no queue.
    DlgContext();
    // A run's first context: an id from the space (the dialogs' own when
    // none), the set that receives lasting state (the saved dialog state
    // when none), a fresh shared state and queue. A set not flagged as run-time gets a warning: what the run
    // counts would not reach save games.
    DlgContext(const Handle<Dlg>& dlg, int runMode, UID::Generator* ids, Ptr<PropertySet> instanceProps);
    // A copy sharing the source's id, state and queue; a non-empty override
    // replaces the dialog.
    DlgContext(const DlgContext& source, const Handle<Dlg>& dlgOverride);
    ~DlgContext() override;

    void CopyFrom(const DlgContext& source);
    // Hands this object to the visitor; the base has nothing to hand.
    virtual void Accept(const Ptr<DlgContextVisitor>& visitor);

    // The space the run ids come from when the starter gives none: the
    // manager's while it exists.
    static UID::Generator& GetDefaultIds();
    // The run-time set kept in save games that runs write lasting state to
    // unless their starter gives another.
    static constexpr const char* kDialogStatePropsName = "all_dlg_state.prop";
    static Handle<PropertySet> GetDialogStateProps();

    const Handle<Dlg>& GetDlgHandle() const { return mhDlg; }
    // Holds one lock on the dialog's record for as long as this context
    // holds it, so the dialog stays loaded.
    void SetDlgHandle(const Handle<Dlg>& dlg) { mhDlg = HandleLock<Dlg>(dlg); }
    int GetRunMode() const { return mRunMode; }
    void SetRunMode(int mode) { mRunMode = mode; }
    const Ptr<PropertySet>& GetInstanceProps() const { return mpInstanceProps; }
    // The run's shared transient set; null for a context without one.
    PropertySet* GetRuntimeStateProps();
    // "DlgContext" followed by the id.
    Symbol GetNameSymbol() const;

    // How often each node or child has run, in the set's map (made empty
    // when the set and its parents have none). Without instance properties
    // nothing is counted and every count reads 0.
    using ExecutionCountMap = Map<DlgObjID, int>;
    static ExecutionCountMap* GetExecutionCountMap(PropertySet* props);
    // The map when the set or a parent has one, else null (nothing is made).
    static ExecutionCountMap* FindExecutionCountMap(PropertySet* props);
    void IncrementExecutionCount(const DlgObjID& id);
    int GetExecutionCount(const DlgObjID& id) const;
    static void EraseExecutionCount(ExecutionCountMap* map, const DlgObjID& id);

    // The node budget: kNoBudget when none is set. Decrementing answers the
    // budget left (negative once spent) and never lets a spent budget drift
    // down to read as none.
    void SetNodeCountRemaining(int count);
    int GetNodeCountRemaining();
    int DecrementNodeCount();

    // The run's queue, made on first use; null without a holder.
    virtual DlgTransitionQueue* GetTransitionQueue();
    DlgTransitionQueue* GetCallbacks() { return GetTransitionQueue(); }
    void RequestInstanceStop(int priority);
    bool IsHaltPending();
    DlgTransitionSnapshot SnapshotTransitions();
    void RestoreTransitions(const DlgTransitionSnapshot& snapshot);
    static void FreeTransitionSnapshot(DlgTransitionSnapshot& snapshot);

    // Lua texts for the manager to run when the dialog ends.
    void AddPostExitScriptCall(const String& text);
    void GetPostExitScriptCalls(DCArray<String>& out);

    // A visitor of the factory's class, watching this run from now on.
    Ptr<DlgContextVisitor> AddVisitor(const DlgContextVisitorFactory& factory);
    // The target accepts each of this context's visitors in the order they
    // were added.
    void ApplyVisitors(const Ptr<DlgContext>& target);
    void VisitNow();
    void VisitOnce();
    bool IsVisited() const { return mbVisited; }
    int GetVisitorCount() const { return mpVisitors ? int(mpVisitors->mList.size()) : 0; }
    // Forgets the visitors: a copy made for an evaluation shows its objects
    // only to the visitors the evaluation adds.
    void ClearVisitors() { mpVisitors.reset(); }

    // Whether this context shares that one's transient state and queue.
    bool SharesRunWith(const DlgContext& other) const
    {
        return mpRuntimeState == other.mpRuntimeState && mpTransitions == other.mpTransitions;
    }

private:
    void ApplyVisitorsTo(DlgContext& target);

    Ptr<PropertySet> mpInstanceProps;
    // The cache record of the instance set, when it has one: a Ptr counts
    // nothing, and a run-time set nobody holds is flushed by a clear of the
    // run-time sets while the run still writes to it.
    HandleLock<PropertySet> mhInstanceProps;
    Ptr<DlgRuntimeState> mpRuntimeState;
    Ptr<DlgTransitionHolder> mpTransitions;
    int mRunMode = eLiveRun;
    HandleLock<Dlg> mhDlg;
    bool mbVisited = false;
    // In the order added: the order a run's objects are shown to them must
    // not depend on where the visitors happen to live. Shared by the
    // contexts copied from this one until one of them adds a visitor, which
    // then gets a list of its own: a copy takes no storage.
    struct VisitorList : DlgCounted {
        std::vector<Ptr<DlgContextVisitor>, DlgPoolAllocator<Ptr<DlgContextVisitor>>> mList;
    };
    Ptr<VisitorList> mpVisitors;
};
