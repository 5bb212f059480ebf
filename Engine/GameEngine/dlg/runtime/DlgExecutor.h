#pragma once

#include <map>
#include <vector>

#include "containers/Set.h"
#include "dlg/runtime/DlgInstances.h"
#include "dlg/runtime/DlgPoolAllocator.h"

class DlgNodeCriteria;

// Owns a set of running dialog instances and steps them. The dialog manager
// is one; node kinds that run nested chains hold others.
class DlgExecutor {
public:
    // Mode bits, and the transition flags they give.
    enum ModeBits : int { eModeJumpsAndStops = 1, eModeEvaluation = 2, eModeStops = 4 };
    enum TransitionFlags : int { eActOnJumps = 1, eActOnStops = 2, eActOnEvaluationStops = 4 };
    // Passes over one instance within one update before it is terminated.
    static constexpr int kPassLimit = 25;
    // Runs started within runs beyond this depth are refused.
    static constexpr int kMaxNesting = 64;

    DlgExecutor() = default;
    DlgExecutor(const DlgExecutor&) = delete;
    DlgExecutor& operator=(const DlgExecutor&) = delete;
    virtual ~DlgExecutor();

    virtual void StopInstance(int id, bool immediate, bool notify);
    virtual void OnDialogBegin(const Ptr<DlgInstance>&) {}
    virtual void OnDialogEnd(const Ptr<DlgInstance>&) {}
    // A veto asked before a run starts.
    virtual bool CanRunNodeInstance(const Ptr<DlgContext>&) { return true; }

    // The new instance's id, or UID::InvalidID() when nothing started.
    int RunDlg(const Ptr<DlgContext>& context, const DlgObjID& startId, bool stepNow);
    int RunDlgByName(const Ptr<DlgContext>& context, Symbol startName, bool stepNow);
    // Starts on the chain of one child (a choice, a case, an element) of the
    // node with the id.
    int RunDlgFromHandle(const Ptr<DlgContext>& context, const DlgObjID& nodeId, const DlgObjID& childId, bool stepNow);
    int RunDlgFromChild(const Ptr<DlgContext>& context, const DlgObjID& nodeId, const DlgObjID& childId, bool stepNow)
    {
        return RunDlgFromHandle(context, nodeId, childId, stepNow);
    }
    void Update();
    void StopAll();
    void StopAfterNodeCompletes(int id, bool flag);
    void Pause(int id);
    void Resume(int id);
    Ptr<DlgInstance> FindInstance(int id) const;
    // While Update walks the instances, the retirement waits for the walk's
    // end (the instance is not stepped again meanwhile).
    void RetireInstance(int id);
    // Retires this very instance: evaluation runs share their caller's id.
    void RetireInstance(const Ptr<DlgInstance>& instance);
    void Clear();

    // ---- evaluation: runs without lasting effects, within the call ----
    // Runs from the start node (or from the chain of its child) to its end,
    // at most three passes of update and transitions, with the evaluation
    // bit set; the caller's queue is put back whole afterwards.
    void RunToCompletion(const Ptr<DlgContext>& context, const DlgObjID& startId, const DlgObjID& childId);
    // The first node a run from the start reaches that meets the criteria,
    // in the handle's dialog (the context's when empty); counting executions
    // as a live run does when asked.
    DlgNodeRef EvaluateToNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const DlgNodeCriteria& criteria,
                              const DlgObjID& startId, const DlgObjID& childId, bool countExecutions);
    DlgNodeRef EvaluateToNodeFrom(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                  const DlgNodeCriteria& criteria, const DlgObjID& startId, bool countExecutions)
    {
        return EvaluateToNode(context, dlg, criteria, startId, DlgObjID::GetNullID(), countExecutions);
    }
    DlgNodeRef EvaluateToNodeByName(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                    const DlgNodeCriteria& criteria, Symbol name, bool countExecutions);
    // Appends every node meeting the criteria that the run reaches, in order.
    void CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                            const DlgNodeCriteria& criteria, const DlgObjID& startId, const DlgObjID& childId,
                            bool countExecutions);
    // Whether a node meeting the criteria that never ran lies ahead, looking
    // behind the visible choices of reached choices nodes depth levels deep.
    // With skipVisited a choices node is looked behind once per call.
    bool LeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const DlgNodeCriteria& criteria,
                             const DlgObjID& startId, const DlgObjID& childId, int depth, bool skipVisited);
    bool LeadsToUnplayedNodeFrom(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                 const DlgNodeCriteria& criteria, const DlgObjID& startId, int depth, bool skipVisited)
    {
        return LeadsToUnplayedNode(context, dlg, criteria, startId, DlgObjID::GetNullID(), depth, skipVisited);
    }
    // The criteria of the choices kind, shared.
    static const DlgNodeCriteria& GetChoicesCriteria();
    // The first exchange node a run from the start (through the child when
    // given) reaches, and its dialog; a null node when none.
    DlgNodeRef FindFirstExchange(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const DlgObjID& startId,
                                 const DlgObjID& childId, bool countExecutions);

    int GetModeBits() const { return mModeBits; }
    void SetModeBits(int bits) { mModeBits = bits; }
    static int TransitionFlagsFor(int modeBits);
    // From the run time's pools: a trial executor a node makes for its
    // previews lists its runs without the heap.
    using RunningList = std::vector<Ptr<DlgInstance>, DlgPoolAllocator<Ptr<DlgInstance>>>;
    int GetRunningCount() const { return int(mRunning.size()); }
    const RunningList& GetRunning() const { return mRunning; }

    // Node script callbacks: the global Lua function named for a node type
    // (1 to 17), or for kAllNodeTypes, is called as each node of a live run
    // begins and ends. Setting a key again replaces its name.
    static constexpr int kAllNodeTypes = 20;
    static void SetCallbackNodeBegin(int key, const String& function);
    static void SetCallbackNodeEnd(int key, const String& function);
    // The node's own type's function, then the one for every type.
    static void CallNodeBeginCallbacks(int type, const Handle<Dlg>& dlg, const DlgObjID& nodeId, int instanceId,
                                       int count);
    static void CallNodeEndCallbacks(int type, const Handle<Dlg>& dlg, const DlgObjID& nodeId, int instanceId,
                                     int count);
    // Calls the function with the dialog's name, "dlg_id: " and the node id,
    // the instance id and the count. The names are passed as values, never
    // spliced into script text; a missing function or an error is reported
    // as a failed command is.
    static void RunNodeScriptCallback(const String& function, const Handle<Dlg>& dlg, const DlgObjID& nodeId,
                                      int instanceId, int count);
    static void ClearNodeCallbacks();
    static const std::map<int, String>& GetNodeBeginCallbacks();
    static const std::map<int, String>& GetNodeEndCallbacks();

private:
    static void ClearChoicesAtEnd(DlgInstance& instance);
    // Into the retire queue, once.
    void QueueRetirement(int id);
    bool LeadsToUnplayedNodeStep(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                 const DlgNodeCriteria& criteria, const DlgObjID& startId, const DlgObjID& childId,
                                 int depth, bool skipVisited, Set<DlgObjID>& visited);

    // In the order they started: stepping never depends on where instances
    // happen to live. Instances started during an update join at the end
    // and are first stepped by the next update.
    RunningList mRunning;
    std::vector<int> mRetireQueue;
    // Update's storage, kept from update to update.
    std::vector<int> mRetireSpare;
    std::vector<int> mDoneScratch;
    int mModeBits = 0;
    // Walks of Update under way (more than one when a step updates this
    // executor again).
    int mWalkDepth = 0;
};
