#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dlg/runtime/DlgExecutor.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/resource/DlgGraphBuilder.h"

namespace {

using dlg_test::Id;

// What the test kind's nodes do, by node name: "jump:X" queues a jump to X
// and keeps control, "hold" keeps control, anything else completes.
std::map<std::string, std::string> gBehaviour;
std::vector<std::string> gLog;

class TestNodeInstance : public DlgNodeInstance {
public:
    TestNodeInstance(const Ptr<DlgContext>& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node)
        : DlgNodeInstance(*context, dlg), mNode(node)
    {
    }
    void Initialize() override {}
    WeakPointer<DlgNode> GetNode() const override { return mNode; }
    std::string Name() const
    {
        for (const char* name : {"A", "B", "C", "D"})
            if (mNode && mNode->GetID() == Id(name))
                return name;
        return "?";
    }
    void OnBegin() override
    {
        DlgNodeInstance::OnBegin();
        gLog.push_back("begin " + Name());
    }
    void OnEnd() override { gLog.push_back("end " + Name()); }
    void Pause() override { gLog.push_back("pause " + Name()); }
    void Resume() override { gLog.push_back("resume " + Name()); }
    int Update() override
    {
        const std::string& what = gBehaviour[Name()];
        if (what == "hold")
            return eKeepsControl;
        if (what.rfind("jump:", 0) == 0) {
            DlgTransition& jump =
                GetTransitionQueue()->Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority);
            jump.mPayload.SetKeyValue(Symbol("jump to node id"), Id(what.substr(5)), true);
            jump.mPayload.SetKeyValue(Symbol("jump to node dlg"), GetDlgHandle(), true);
            return eKeepsControl;
        }
        return eCompleted;
    }

private:
    WeakPointer<DlgNode> mNode;
};

int gMade = 0;

// Every node's instance is of the test kind.
class TestFactory : public DlgNodeInstanceFactory {
public:
    Ptr<DlgNodeInstance> Make(int, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                              const WeakPointer<DlgNode>& node) override
    {
        ++gMade;
        return Ptr<DlgNodeInstance>(new TestNodeInstance(context, dlg, node));
    }
};

class DlgExecutorTest : public dlg_test::DlgTest {
protected:
    void SetUp() override
    {
        gBehaviour.clear();
        gLog.clear();
        dlg_test::DlgGraphBuilder build(mDlg);
        DlgFolder& folder = build.Folder("F", "folder");
        build.Head<DlgFolderChild>(folder, "FC", "A");
        build.Node<DlgNodeText>("A", "FC", true);
        build.Node<DlgNodeText>("B", "A");
        build.Node<DlgNodeText>("C", "B");
        build.Node<DlgNodeText>("D", "C");
        mHandle = Handle<Dlg>(HandleObjectInfo::Create(String("run.dlog"), GetMetaClassDescription<Dlg>(), &mDlg));
        mExecutor.SetModeBits(3);
        gMade = 0;
    }

    Ptr<DlgContext> NewRun()
    {
        return Ptr<DlgContext>(new DlgContext(mHandle, DlgContext::eLiveRun, &mIds, Ptr<PropertySet>()));
    }

    Dlg mDlg;
    Handle<Dlg> mHandle;
    UID::Generator mIds;
    DlgExecutor mExecutor;
    TestFactory mFactory;
    ScopedSwap<DlgNodeInstanceFactory> mUseTestKind{&mFactory};
};

TEST_F(DlgExecutorTest, AChainRunsInOrderAndIsRetiredInTheSameUpdate)
{
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), false);
    ASSERT_EQ(id, 1);
    std::vector<int> ended;
    mExecutor.FindInstance(id)->AddEndCallback([&](int which) { ended.push_back(which); });
    EXPECT_TRUE(gLog.empty());
    mExecutor.Update();
    EXPECT_THAT(gLog,
                testing::ElementsAre("begin A", "end A", "begin B", "end B", "begin C", "end C", "begin D", "end D"));
    EXPECT_THAT(ended, testing::ElementsAre(1));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    EXPECT_EQ(mExecutor.RunDlg(NewRun(), Id("nowhere"), true), UID::InvalidID());
    EXPECT_EQ(mExecutor.RunDlgByName(NewRun(), Symbol("C"), true), 3);
}

TEST_F(DlgExecutorTest, TheModeBitsGiveTheTransitionFlags)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 3}, {2, 5}, {3, 3}, {4, 2}, {5, 3}, {6, 7}, {7, 3}};
    for (const auto& [mode, flags] : cases)
        EXPECT_EQ(DlgExecutor::TransitionFlagsFor(mode), flags) << mode;
}

TEST_F(DlgExecutorTest, InstancesJumpingForeverAreTerminatedAtThePassLimit)
{
    gBehaviour["A"] = "jump:B";
    gBehaviour["B"] = "jump:A";
    gBehaviour["C"] = "hold";
    const int looping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    const int holding = mExecutor.RunDlg(NewRun(), Id("C"), false);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(looping), nullptr);
    ASSERT_NE(mExecutor.FindInstance(holding), nullptr);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "begin A") + std::count(gLog.begin(), gLog.end(), "begin B"),
              DlgExecutor::kPassLimit);
}

TEST_F(DlgExecutorTest, PauseKeepsTheNodeAndResumeContinuesIt)
{
    gBehaviour["B"] = "hold";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), true);
    const Ptr<DlgNodeInstance> onB = mExecutor.FindInstance(id)->GetCurrentNodeInstance();
    mExecutor.Pause(id);
    gBehaviour["B"] = "";
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(id)->GetCurrentNodeInstance(), onB);
    mExecutor.Resume(id);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(id), nullptr);
    EXPECT_THAT(gLog, testing::ElementsAre("begin A", "end A", "begin B", "pause B", "resume B", "end B", "begin C",
                                           "end C", "begin D", "end D"));
}

TEST_F(DlgExecutorTest, StopWithAndWithoutNotifyAndStopAfterNode)
{
    gBehaviour["A"] = "hold";
    std::vector<int> ended;
    const int quiet = mExecutor.RunDlg(NewRun(), Id("A"), true);
    const int told = mExecutor.RunDlg(NewRun(), Id("A"), true);
    mExecutor.FindInstance(quiet)->AddEndCallback([&](int which) { ended.push_back(which); });
    mExecutor.FindInstance(told)->AddEndCallback([&](int which) { ended.push_back(which); });
    mExecutor.StopInstance(quiet, true, false);
    mExecutor.StopInstance(told, false, true);
    EXPECT_EQ(mExecutor.FindInstance(quiet), nullptr);
    EXPECT_NE(mExecutor.FindInstance(told), nullptr);
    mExecutor.Update();
    EXPECT_EQ(mExecutor.FindInstance(told), nullptr);
    // Told once: a stopped instance is not stepped again before it goes.
    EXPECT_THAT(ended, testing::ElementsAre(told));

    gLog.clear();
    gBehaviour["A"] = "";
    const int stopping = mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.StopAfterNodeCompletes(stopping, false);
    mExecutor.Update();
    EXPECT_THAT(gLog, testing::ElementsAre("begin A", "end A"));
    EXPECT_EQ(mExecutor.FindInstance(stopping), nullptr);
}

TEST_F(DlgExecutorTest, TheBudgetLimitsTheNodeInstancesOfAChain)
{
    Ptr<DlgContext> run = NewRun();
    run->SetNodeCountRemaining(2);
    mExecutor.RunDlg(run, Id("A"), false);
    mExecutor.Update();
    // A and B, besides the one made for the start's veto alone.
    EXPECT_EQ(gMade - 1, 2);
    EXPECT_THAT(gLog, testing::ElementsAre("begin A", "end A", "begin B", "end B"));
}

} // namespace
