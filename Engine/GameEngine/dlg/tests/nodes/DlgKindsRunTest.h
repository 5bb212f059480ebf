#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"

namespace dlg_test {

// The names of the nodes built by the fixture below, by id.
inline std::map<uint64_t, std::string>& NodeNames()
{
    static std::map<uint64_t, std::string> sNames;
    return sNames;
}

// Writes the name of each node instance it is shown, in order.
class NodeNameVisitor : public DlgContextVisitor {
public:
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> sSeen;
        return sSeen;
    }
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override
    {
        ++mVisitCount;
        DlgNode* node = instance ? instance->GetNode().get() : nullptr;
        Seen().push_back(node ? NodeNames()[node->GetID().GetID()] : "?");
    }
};

// The run time's own kinds, counted as they are made.
class CountingKindsFactory : public DlgNodeInstanceFactory {
public:
    Ptr<DlgNodeInstance> Make(int type, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                              const WeakPointer<DlgNode>& node) override
    {
        ++mMade;
        return DlgNodeInstanceFactory::Make(type, context, dlg, node);
    }
    int mMade = 0;
};

// A dialog built node by node with the run time's kinds, run by an executor
// with the manager's mode bits; each run's nodes are named as they are seen.
class DlgKindsRunTest : public DlgTest {
protected:
    void SetUp() override
    {
        NodeNames().clear();
        NodeNameVisitor::Seen().clear();
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        mExecutor.SetModeBits(3);
    }
    void TearDown() override
    {
        mExecutor.Clear();
        mHandle = Handle<Dlg>();
    }

public:
    // Starts again with an empty dialog and nothing seen.
    void Rebuild()
    {
        mExecutor.Clear();
        mHandle = Handle<Dlg>();
        NodeNames().clear();
        NodeNameVisitor::Seen().clear();
        mpBuild.reset();
        mState.Clear();
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        mpDlg = std::make_unique<Dlg>();
        mpBuild = std::make_unique<DlgGraphBuilder>(*mpDlg);
    }
    Dlg& D() { return *mpDlg; }
    DlgGraphBuilder& Build() { return *mpBuild; }

    template <class Kind>
    Kind& Node(const std::string& id, const std::string& previous, bool first = false)
    {
        NodeNames()[Id(id).GetID()] = id;
        return mpBuild->Node<Kind>(id, previous, first);
    }
    // A folder heading the chain from the node `first` names.
    void Chain(const std::string& folder, const std::string& first)
    {
        mpBuild->Head<DlgFolderChild>(mpBuild->Folder(folder, folder), folder + "C", first);
    }
    // Done building: the dialog's handle.
    const Handle<Dlg>& Done()
    {
        mpDlg->RebuildParentTable();
        mHandle =
            Handle<Dlg>(HandleObjectInfo::Create(String("kinds.dlog"), GetMetaClassDescription<Dlg>(), mpDlg.get()));
        return mHandle;
    }
    Ptr<DlgContext> NewRun(int mode = DlgContext::eLiveRun)
    {
        Ptr<DlgContext> run(new DlgContext(mHandle, mode, &mIds, Ptr<PropertySet>(&mState)));
        run->AddVisitor(DlgContextVisitorFactoryOf<NodeNameVisitor>::Get());
        return run;
    }
    // Starts a run at the node and steps it once: its id.
    int Start(const std::string& at, int mode = DlgContext::eLiveRun)
    {
        const int id = mExecutor.RunDlg(NewRun(mode), Id(at), false);
        mExecutor.Update();
        return id;
    }
    int Count(const std::string& node) { return NewRun()->GetExecutionCount(Id(node)); }

    std::unique_ptr<Dlg> mpDlg = std::make_unique<Dlg>();
    std::unique_ptr<DlgGraphBuilder> mpBuild = std::make_unique<DlgGraphBuilder>(*mpDlg);
    Handle<Dlg> mHandle;
    UID::Generator mIds;
    PropertySet mState;
    DlgExecutor mExecutor;
    CountingKindsFactory mFactory;
    ScopedSwap<DlgNodeInstanceFactory> mUseFactory{&mFactory};
};

} // namespace dlg_test
