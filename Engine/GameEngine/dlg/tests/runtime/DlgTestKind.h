#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/seams/Swappable.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"
#include "meta/ContainerDescriptions.h"

namespace dlg_test {

// A node kind for run-time tests whose behaviour its node's name picks from
// Behaviour(): "jump:X" queues a jump to X and keeps control, "jump:X:P"
// does so with P pending after it, "stop" requests the instance's stop and
// keeps control, "halt" queues a halt and completes, "hold" keeps control,
// "nest" starts a new run of its own node within its step and keeps
// control, "kill:N" has the runner stop instance N (retired at once, told)
// and keeps control; anything else completes. Every step is written to Log().
inline std::map<std::string, std::string>& Behaviour()
{
    static std::map<std::string, std::string> sBehaviour;
    return sBehaviour;
}
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> sLog;
    return sLog;
}
// The executor that "nest" nodes start their runs on.
inline DlgExecutor*& Runner()
{
    static DlgExecutor* sRunner = nullptr;
    return sRunner;
}

class TestNodeInstance : public DlgNodeInstance {
public:
    TestNodeInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node)
        : DlgNodeInstance(*context, dlg, node)
    {
    }
    std::string Name() const
    {
        for (const char* name : {"A", "B", "C", "D", "E", "N", "P"})
            if (mNode && mNode->GetID() == Id(name))
                return name;
        return "?";
    }
    void OnBegin() override
    {
        DlgNodeInstance::OnBegin();
        Log().push_back("begin " + Name());
    }
    void OnEnd() override
    {
        DlgNodeInstance::OnEnd();
        Log().push_back("end " + Name());
    }
    void Accept(const Ptr<DlgContextVisitor>& visitor) override
    {
        if (visitor)
            visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
    }
    void Stop() override { Log().push_back("stop " + Name()); }
    void Pause() override { Log().push_back("pause " + Name()); }
    void Resume() override { Log().push_back("resume " + Name()); }
    int Update() override
    {
        if (!GatedPrologue())
            return eEndsRun;
        // Counted once per run of the node, as the kinds count.
        if (!mbCounted && GetRunMode() != eEvaluation && mNode)
            IncrementExecutionCount(mNode->GetID());
        mbCounted = true;
        const std::string& what = Behaviour()[Name()];
        if (what == "hold")
            return eKeepsControl;
        if (what == "stop") {
            RequestInstanceStop(DlgTransitionQueue::eStopPriority);
            return eKeepsControl;
        }
        if (what == "halt") {
            GetTransitionQueue()->Add(DlgTransitionQueue::eHalt, DlgTransitionQueue::eHaltPriority);
            return eCompleted;
        }
        if (what == "nest") {
            Ptr<DlgContext> run(new DlgContext(GetDlgHandle(), eLiveRun, nullptr, Ptr<PropertySet>()));
            Runner()->RunDlg(run, mNode->GetID(), true);
            return eKeepsControl;
        }
        if (what.rfind("kill:", 0) == 0) {
            const int victim = std::stoi(what.substr(5));
            Runner()->StopInstance(victim, true, true);
            Log().push_back(std::string("kill ") + (Runner()->FindInstance(victim) ? "queued" : "done"));
            return eKeepsControl;
        }
        if (what.rfind("jump:", 0) == 0) {
            DlgTransition& jump =
                GetTransitionQueue()->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority);
            jump.mPayload.SetKeyValue(Symbol("jump to node id"), Id(what.substr(5, 1)), true);
            jump.mPayload.SetKeyValue(Symbol("jump to node dlg"), GetDlgHandle(), true);
            if (what.size() > 7) {
                DCArray<DlgObjIDAndDlg> pending;
                pending.Add(DlgObjIDAndDlg{Id(what.substr(7)), GetDlgHandle()});
                jump.mPayload.SetKeyValue(Symbol("pending nodes post jump"), pending, true);
            }
            return eKeepsControl;
        }
        return eCompleted;
    }

private:
    bool mbCounted = false;
};

// Every node's instance is of the test kind; counts what it makes.
class TestNodeFactory : public DlgNodeInstanceFactory {
public:
    Ptr<DlgNodeInstance> Make(int, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                              const WeakPointer<DlgNode>& node) override
    {
        ++mMade;
        return Ptr<DlgNodeInstance>(new TestNodeInstance(context, dlg, node));
    }
    int mMade = 0;
};

// Fills the dialog with a folder heading the chain A -> B -> C -> D of Text
// nodes; the answer is a handle of that name on it.
inline Handle<Dlg> BuildTestChain(Dlg& dlg, const char* name)
{
    DlgGraphBuilder build(dlg);
    DlgFolder& folder = build.Folder("F", "folder");
    build.Head<DlgFolderChild>(folder, "FC", "A");
    build.Node<DlgNodeText>("A", "FC", true);
    build.Node<DlgNodeText>("B", "A");
    build.Node<DlgNodeText>("C", "B");
    build.Node<DlgNodeText>("D", "C");
    return Handle<Dlg>(HandleObjectInfo::Create(String(name), GetMetaClassDescription<Dlg>(), &dlg));
}

// A dialog "run.dlog" whose folder heads the chain A -> B -> C -> D, run by
// an executor with the manager's mode bits through the test kind.
class DlgRunTest : public DlgTest {
protected:
    void SetUp() override
    {
        Behaviour().clear();
        Log().clear();
        Runner() = &mExecutor;
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        mHandle = BuildTestChain(mDlg, DlgName());
        mExecutor.SetModeBits(3);
    }
    void TearDown() override
    {
        mExecutor.Clear();
        Runner() = nullptr;
    }
    virtual const char* DlgName() const { return "run.dlog"; }

    Ptr<DlgContext> NewRun(int mode = DlgContext::eLiveRun)
    {
        return Ptr<DlgContext>(new DlgContext(mHandle, mode, &mIds, Ptr<PropertySet>(&mState)));
    }

    Dlg mDlg;
    Handle<Dlg> mHandle;
    UID::Generator mIds;
    PropertySet mState;
    DlgExecutor mExecutor;
    TestNodeFactory mFactory;
    ScopedSwap<DlgNodeInstanceFactory> mUseTestKind{&mFactory};
};

} // namespace dlg_test
