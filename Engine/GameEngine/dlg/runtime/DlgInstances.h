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
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/nodes/ObjOwner.h"

class DlgChild;
class DlgNode;

class DlgChildInstance;
class DlgInstance;

// The run-time object that executes one node; its maker initialises it once.
// A copy of the context it is made on, so it shares the run's id, state and
// queue.
class DlgNodeInstance : public DlgContext {
public:
    // What Update answers.
    enum UpdateResult : int { eKeepsControl = 2, eCompleted = 3, eEndsRun = 4 };
    // The state before the node has begun.
    static constexpr int kNew = 1;

    DlgNodeInstance() = default;
    DlgNodeInstance(const DlgContext& context, const Handle<Dlg>& dlg) : DlgContext(context, dlg) {}

    virtual void Initialize() = 0;
    // The node, or null once it is gone.
    virtual WeakPointer<DlgNode> GetNode() const = 0;

    // One step of the node: one of UpdateResult.
    virtual int Update() { return eCompleted; }
    // In a live run, the node script callbacks of the node's type.
    virtual void OnBegin();
    virtual void OnEnd();
    // The node instance really running: this one, or the one of a run
    // nested in it.
    virtual Ptr<DlgNodeInstance> GetActiveNodeInstance() { return Ptr<DlgNodeInstance>(this); }
    Ptr<DlgNodeInstance> GetActiveInstance() { return GetActiveNodeInstance(); }
    // The instance of this node's child with the id; the base has none.
    virtual Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID&) { return Ptr<DlgChildInstance>(); }
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void Resume() {}
    // The run nested in this node's, if it has one.
    virtual DlgInstance* GetActiveSubInstance() { return nullptr; }
    // Whether the node shows in the run; everything shows until visibility
    // conditions reach the run time.
    virtual bool IsVisible(DlgContext&) { return true; }
    int GetNodeState() const { return mNodeState; }

    // Set by a visitor that wants the run to end after this node.
    bool mbHaltRequested = false;

protected:
    int mNodeState = kNew;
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

    int GetState() const { return mState; }
    const Ptr<DlgNodeInstance>& GetCurrentNodeInstance() const { return mpCurrent; }
    std::deque<DlgObjIDAndDlg>& GetPendingNodes() { return mPending; }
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
    std::deque<DlgObjIDAndDlg> mPending;
    bool mbStopAfterNode = false;
    bool mbStopAfterNodeFlag = false;
    int mState = eStarted;
    Callbacks mEndCallbacks;
};

// The run-time state of one child; its maker records the child's visit.
class DlgChildInstance : public DlgContext {
public:
    virtual void PrepareStateKeys() = 0;
    void RecordChildVisit() { PrepareStateKeys(); }
    // The child, found through its owning node; null once either is gone.
    virtual DlgChild* GetChild() const = 0;
};

// Makes the instance of a node of that kind (type id 1 to 17) from the
// running context, the dialog holding the node and a weak pointer to it. The
// kinds' instances are not built yet: this stand-in asks the factory below,
// which makes none (docs/stand-ins.md).
Ptr<DlgNodeInstance> CreateDlgNodeInstance(int nodeType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                           WeakPointer<DlgNode> node);

// Makes the instance of a child of that kind (type id 100 and up) from the
// context, the dialog, a weak pointer to the owning node and the child's id;
// a choice's instance also reads the child itself (its conditions). The same
// stand-in.
Ptr<DlgChildInstance> CreateDlgChildInstance(int childType, Ptr<DlgContext> context, Handle<Dlg> dlg,
                                             WeakPointer<DlgNode> owner, const DlgObjID& childId, DlgChild& child);

// Makes the node instances of the kinds. The kinds' instances are not
// built yet: this one makes none; tests swap in their own kinds.
class DlgNodeInstanceFactory : public Swappable<DlgNodeInstanceFactory> {
public:
    virtual Ptr<DlgNodeInstance> Make(int nodeType, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                      const WeakPointer<DlgNode>& node);
};
