#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "core/object/WeakPointer.h"
#include "core/seams/Swappable.h"
#include "core/text/DlgObjID.h"
#include "dlg/ids/DlgObjIDAndDlg.h"
#include "dlg/resource/Dlg.h"
#include "dlg/runtime/DlgContext.h"
#include "dlg/runtime/DlgPoolAllocator.h"
#include "dlg/runtime/DlgVisibilityConditionsOwnerInstance.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/nodes/ObjOwner.h"

class DlgChild;
class DlgNode;

class DlgChildInstance;
class DlgChoiceInstance;
class DlgInstance;

// The run-time object that executes one node: a copy of the context it is
// made on (so it shares the run's id, state and queue), a weak reference to
// its node and the visibility part bound to the node's conditions. Its
// maker initialises it once (Init) before handing it out.
class DlgNodeInstance : public DlgContext, public WeakPointerID, public DlgVisibilityConditionsOwnerInstance {
public:
    // The states: new, keeps control, done, ends the dialog instance.
    enum UpdateResult : int { eKeepsControl = 2, eCompleted = 3, eEndsRun = 4 };
    static constexpr int kNew = 1;

    DlgNodeInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, const WeakPointer<DlgNode>& node);
    ~DlgNodeInstance() override;

    // Called once right after construction: registers the node's dies-off
    // key.
    virtual void Init();
    void Initialize() { Init(); }
    // One step of the node: the new state (2, 3 or 4).
    virtual int Update() = 0;
    // The node instance really running: this one, or the one of a run
    // nested in it.
    virtual Ptr<DlgNodeInstance> GetActiveNodeInstance() { return Ptr<DlgNodeInstance>(this); }
    Ptr<DlgNodeInstance> GetActiveInstance() { return GetActiveNodeInstance(); }
    // The instance of this node's child with the id; the base has none.
    virtual Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID&) { return Ptr<DlgChildInstance>(); }
    // The node is abandoned (the dialog stopped, a jump): ends what it
    // started.
    virtual void Stop() { Finish(); }
    virtual void Pause() {}
    virtual void Resume() {}
    // The run nested in this node's, if it has one.
    virtual DlgInstance* GetActiveSubInstance() { return nullptr; }
    // The child the node is inside, if any.
    virtual bool GetActiveChildID(DlgObjID&) { return false; }
    // Ends whatever the node started (a chore, a nested run).
    virtual void Finish() {}
    // State a kind keeps across runs in the instance properties.
    virtual void LoadState() {}
    virtual void SaveState() {}
    virtual bool HasSavedState() { return false; }
    virtual void RegisterStateKeys() {}
    // The node's downstream visibility test.
    bool EvaluateDownstreamVisibility() override;

    // In a live run whose node still exists, the node script callbacks of
    // the node's type.
    virtual void OnBegin();
    virtual void OnEnd();

    // The node; empty once it is gone.
    const WeakPointer<DlgNode>& GetNode() const { return mNode; }
    int GetState() const { return mNodeState; }
    int GetNodeState() const { return mNodeState; }
    void SetState(int state) { mNodeState = state; }
    // Set by a node finder that found this node: the next step ends the
    // dialog instance.
    void RequestHalt() { mbHaltRequested = true; }
    // With the halt flag set: Finish once and state 4. True when the state
    // is 4.
    bool HaltIfRequested();
    // Makes the child's instance and shows it to the visitors now.
    void VisitChild(const DlgObjID& childId);
    // Whether the node is visible to the run as it begins. Asked once per
    // node instance: the answer is kept, so a script condition runs once
    // when the node begins, not on every step (a node gone is visible).
    bool IsVisible(DlgContext& context);
    // The step's opening for kinds whose visitors wait for visibility: the
    // visitors see the node once it is visible (or gone), then a requested
    // halt ends it. False when the state is now 4.
    bool GatedPrologue();
    // The gated opening of the kinds that act only in a live run: false when
    // the step ends here with `result` (the run ended, or any other run
    // counted the node once and moved on).
    bool GatedLiveStep(int& result);
    // The step's opening for the other kinds: the visitors see the node.
    void UngatedPrologue() { VisitOnce(); }
    // Counts an execution of the node in the run modes that count.
    void CountExecution();

    bool mbHaltRequested = false;

protected:
    WeakPointer<DlgNode> mNode;
    int mNodeState = kNew;

private:
    enum class Visibility { eUnknown, eVisible, eHidden };
    Visibility mVisibility = Visibility::eUnknown;
};

// One running walk through a dialog's graph: the node instance it is on,
// the nodes to continue with once the current chain runs out, and the
// transitions it acts on. Its id is its context's. Scripts attach named
// objects to it through its ObjOwner part.
class DlgInstance : public DlgContext, public ObjOwner {
public:
    enum State : int { eFinished = 1, eNodeHasControl = 2, eStarted = 3, eStoppedAfterNode = 4 };

    // Starts at the object with the id (or the node with the name) in the
    // context's dialog, or in the override when it is not empty.
    DlgInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, const DlgObjID& startId);
    DlgInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, Symbol startName);
    ~DlgInstance() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;

    void Start();
    // One step; the answer is the new state.
    int Update();
    void AdvanceToNextNode();
    // Acts on the front transition when the flags allow; true when it did.
    bool ProcessPendingTransition(int flags);
    void JumpTo(const Handle<Dlg>& dlg, const DlgObjID& id, const DCArray<DlgObjIDAndDlg>* pending);
    void ResumePendingNode();
    void StopCurrentNode();
    // The deepest run nested in this one's current node, or this one.
    DlgInstance* GetInnermostInstance();
    // Every choice waiting in the run's register, node by node in key order
    // (the caller includes dlg/choices/DlgChoiceInstance.h: the references
    // count only where the type is whole).
    void CollectChoices(DCArray<Ptr<DlgChoiceInstance>>& out);
    // Started inside a node instance's step (a chain run nested in a node).
    bool IsNested() const { return mbNested; }

    int GetState() const { return mState; }
    const Ptr<DlgNodeInstance>& GetCurrentNodeInstance() const { return mpCurrent; }
    using PendingNodes = std::deque<DlgObjIDAndDlg, DlgPoolAllocator<DlgObjIDAndDlg>>;
    PendingNodes& GetPendingNodes() { return mPending; }
    void SetStopAfterNode(bool flag)
    {
        mbStopAfterNode = true;
        mbStopAfterNodeFlag = flag;
    }
    bool IsStopAfterNodeSet() const { return mbStopAfterNode; }
    // Called with the id when the instance finishes or is stopped with
    // notification. The list owns what it is given (unless marked not owned).
    void AddEndCallback(FunctionBase* callback) { mEndCallbacks.Add(callback); }
    void AddEndCallback(std::function<void(int)> callback);
    // Removes and deletes the first one equal to the callback.
    void RemoveEndCallback(const FunctionBase& callback);
    void CallEndCallbacks();

private:
    // A node instance of the object with the id in the dialog, or null when
    // there is none or the budget is spent.
    Ptr<DlgNodeInstance> MakeNodeInstance(const Handle<Dlg>& dlg, DlgNode* node);
    int StopAfterNode();

    Ptr<DlgNodeInstance> mpCurrent;
    WeakPointer<DlgNode> mStart;
    // From the pools: a deque takes storage even empty, and every run,
    // trial runs included, has one.
    PendingNodes mPending;
    bool mbStopAfterNode = false;
    bool mbStopAfterNodeFlag = false;
    bool mbNested = false;
    int mState = eStarted;
    Callbacks mEndCallbacks;
};

// The run-time object of one child of a node (a choice, a case, an
// element): a copy of the context, the owning node and the child's id, with
// the visibility part bound to the child's conditions. Kinds derive their
// child instances from it.
class DlgChildInstance : public DlgContext, public DlgVisibilityConditionsOwnerInstance {
public:
    DlgChildInstance(const DlgContext& context, const Handle<Dlg>& dlgOverride, const WeakPointer<DlgNode>& parent,
                     const DlgObjID& childId);
    ~DlgChildInstance() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    // Registers the child's dies-off key.
    virtual void PrepareStateKeys();
    void RecordChildVisit() { PrepareStateKeys(); }
    // The child, found through its owning node; null once either is gone.
    virtual DlgChild* GetChild() const;
    DlgNode* GetParentNode() const;
    const WeakPointer<DlgNode>& GetParent() const { return mParent; }
    const DlgObjID& GetChildID() const { return mChildID; }
    bool EvaluateDownstreamVisibility() override;
    // The child's visibility in the context (a child gone is visible).
    bool IsVisible(DlgContext& context);
    // The child ran in a live run (dies-off bookkeeping).
    void MarkChildExecuted(DlgContext& context);

protected:
    WeakPointer<DlgNode> mParent;
    DlgObjID mChildID;
};

// Makes the instance of a node of that kind (type id 1 to 17) from the
// running context, the dialog holding the node and a weak pointer to it,
// through the factory below.
Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node);

// Makes the instance of a child of that kind (type id 100 and up) from the
// context, the dialog, a weak pointer to the owning node and the child's id;
// a choice's instance also reads the child itself (its conditions). Kinds
// without an instance class of their own get the base child instance.
Ptr<DlgChildInstance> CreateDlgChildInstance(int childType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                             WeakPointer<DlgNode> owner, const DlgObjID& childId, DlgChild& child);

// Makes the node instances of the kinds; null for a kind whose run time is
// not built yet (docs/stand-ins.md). Tests swap in their own kinds.
class DlgNodeInstanceFactory : public Swappable<DlgNodeInstanceFactory> {
public:
    virtual Ptr<DlgNodeInstance> Make(int nodeType, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                      const WeakPointer<DlgNode>& node);
};
