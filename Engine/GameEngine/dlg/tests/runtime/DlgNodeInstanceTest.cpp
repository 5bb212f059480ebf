/*
 * Checks the run-time objects of dialogs on two levels. The first tests make node and child
 * instances by hand and call them directly, looking at state keys, halting and downstream
 * conditions. The later ones run a small graph through an executor, where the swapped-in
 * OrganizerFactory gives node N an instance that runs a second chain nested inside its own Update.
 * Tests steer the nodes by writing to Behaviour() and read the outcome from Log() and the
 * visitor's Seen(); these are shared between tests, so the second fixture clears them before each
 * one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/runtime/DlgContextVisitor.h"
#include "dlg/runtime/DlgNodeInstanceOrganizer.h"
#include "dlg/tests/runtime/DlgTestKind.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;

// Counts what the base hands its kinds: Finish calls.
class FinishCounting : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    int Update() override
    {
        if (!GatedPrologue())
            return eEndsRun;
        return eKeepsControl;
    }
    void Finish() override { ++mFinished; }
    int mFinished = 0;
};

class DlgNodeInstanceTest : public DlgRunTest {};

TEST_F(DlgNodeInstanceTest, InitRegistersTheDiesOffKeyOfTheNodeOnce)
{
    DlgNode* a = mDlg.FindByID(Id("A"));
    EXPECT_EQ(a->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex), Symbol::EmptySymbol);
    Ptr<DlgNodeInstance> instance = a->CreateInstance(NewRun(), Handle<Dlg>());
    ASSERT_TRUE(instance);
    // The key is the node's id text plus a fixed ending: "A" + "vis died off".
    EXPECT_EQ(a->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex), Symbol("Avis died off"));
    EXPECT_EQ(a->mStateKeys.size(), 1u);
    // The index is already taken, so the call changes nothing, though "other" would give a
    // different key.
    a->AddStateKey(Symbol("other"), DlgStatePropKeyOwner::kDiedOffKeyIndex, "vis died off");
    EXPECT_EQ(a->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex), Symbol("Avis died off")) << "the first stays";
    EXPECT_EQ(a->GetStateKey(7), Symbol::EmptySymbol);

    mState.SetKeyValue(Symbol("Avis died off"), true, true);
    mState.SetKeyValue(Symbol("kept"), 1, true);
    a->RemoveStateKeys(&mState);
    EXPECT_FALSE(mState.ExistKey(Symbol("Avis died off"), false));
    EXPECT_TRUE(mState.ExistKey(Symbol("kept"), false));
}

TEST_F(DlgNodeInstanceTest, AChildInstanceResolvesItsChildAndRegistersItsKey)
{
    OwnedNode node(DlgNodeChoices::ClassInfo().mpFactory->CreateNode().get());
    auto* choice = static_cast<DlgChoice*>(GetMetaClassDescription<DlgChoice>()->New());
    choice->mDlgObjID = Id("C1");
    static_cast<DlgNodeChoices&>(*node).mChoices.AddChild(choice);
    // The instance is given the child's id, not its pointer, and looks the child up in the parent
    // node, so the id must be set and the child added before GetChild can find it.
    Ptr<DlgChildInstance> instance(new DlgChildInstance(*NewRun(), Handle<Dlg>(), node.get(), Id("C1")));
    EXPECT_EQ(instance->GetChild(), choice);
    EXPECT_EQ(instance->GetParentNode(), node.get());
    instance->PrepareStateKeys();
    EXPECT_EQ(choice->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex), Symbol("C1vis died off"));
    // With the node gone the instance must not reach for the old child: GetChild gives null, and
    // PrepareStateKeys returns without registering a key. The raw pointer `choice` must not be
    // used from here on.
    node.reset();
    EXPECT_EQ(instance->GetChild(), nullptr);
    EXPECT_FALSE(instance->EvaluateDownstreamVisibility());
    instance->PrepareStateKeys();
    EXPECT_TRUE(instance->IsVisible(*instance)) << "a child gone is visible";
}

// A folder entry has no run-time instance: a run of its chain starts at the
// node its link names. The other child kinds make theirs.
TEST_F(DlgNodeInstanceTest, AFolderEntryMakesNoInstanceWhereOtherChildrenDo)
{
    const Ptr<DlgChild> entry = mDlg.FindFolderByID(Id("F"))->GetChild(0);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->CreateInstance(NewRun(), mHandle, nullptr, entry->GetID()));
    EXPECT_EQ(entry->GetStateKey(DlgStatePropKeyOwner::kDiedOffKeyIndex), Symbol::EmptySymbol);
    OwnedNode node(DlgNodeChoices::ClassInfo().mpFactory->CreateNode().get());
    auto* pre = static_cast<DlgChoicesChildPre*>(GetMetaClassDescription<DlgChoicesChildPre>()->New());
    pre->mDlgObjID = Id("P1");
    static_cast<DlgNodeChoices&>(*node).mPreChoice.AddChild(pre);
    EXPECT_TRUE(pre->CreateInstance(NewRun(), mHandle, node.get(), Id("P1")));
}

TEST_F(DlgNodeInstanceTest, AHaltFlagEndsTheNodeWithOneFinish)
{
    Ptr<FinishCounting> node(new FinishCounting(*NewRun(), Handle<Dlg>(), mDlg.FindByID(Id("A"))));
    EXPECT_EQ(node->GetState(), DlgNodeInstance::kNew);
    EXPECT_EQ(node->Update(), DlgNodeInstance::eKeepsControl);
    // Update returned eKeepsControl without storing it, and no executor drives this node, so the
    // test stores the state itself. After the halt the base stores eEndsRun on its own.
    node->SetState(DlgNodeInstance::eKeepsControl);
    node->RequestHalt();
    EXPECT_EQ(node->Update(), DlgNodeInstance::eEndsRun);
    EXPECT_EQ(node->GetState(), DlgNodeInstance::eEndsRun);
    // Updating an ended node gives the same answer and does not finish it again, hence the count
    // of 1 below.
    EXPECT_EQ(node->Update(), DlgNodeInstance::eEndsRun);
    EXPECT_EQ(node->mFinished, 1);
}

TEST_F(DlgNodeInstanceTest, StopFinishesAndPauseAndResumeDoNothing)
{
    Ptr<FinishCounting> node(new FinishCounting(*NewRun(), Handle<Dlg>(), mDlg.FindByID(Id("A"))));
    node->Pause();
    node->Resume();
    EXPECT_EQ(node->mFinished, 0);
    node->Stop();
    EXPECT_EQ(node->mFinished, 1);
    DlgObjID child;
    EXPECT_FALSE(node->GetActiveChildID(child));
    EXPECT_EQ(node->GetActiveNodeInstance().get(), node.get());
    EXPECT_EQ(node->GetActiveSubInstance(), nullptr);
}

TEST_F(DlgNodeInstanceTest, ADownstreamConditionWithoutTypesHoldsWithoutARun)
{
    DlgNode* a = mDlg.FindByID(Id("A"));
    int budget = 5;
    const int made = mFactory.mMade;
    // With no type set the condition holds at once: the budget of 5 is not spent and the factory
    // makes no instance.
    EXPECT_TRUE(a->mVisCond.mDownstreamVisCond.Evaluate(NewRun(), budget, a, nullptr));
    EXPECT_EQ(budget, 5);
    EXPECT_EQ(mFactory.mMade, made) << "nothing ran";
    DlgDownstreamVisibilityConditions conditions;
    // Type n has bit n - 1, so type 5 gives 1 << 4 = 16. Adding flag 1 makes 17, and clearing type
    // 5 leaves 1.
    conditions.SetNodeType(5, true);
    EXPECT_EQ(conditions.mNodeTypeFlags.mFlags, 16u);
    EXPECT_TRUE(conditions.HasNodeType(5));
    conditions.AddNodeTypeFlags(1);
    EXPECT_TRUE(conditions.HasNodeType(1));
    conditions.SetNodeType(5, false);
    EXPECT_EQ(conditions.mNodeTypeFlags.mFlags, 1u);
    EXPECT_EQ(DlgDownstreamVisibilityConditions::NodeTypeBit(17), 1u << 16);
    // Types run from 1 to 17; the numbers just outside that range get no bit at all.
    EXPECT_EQ(DlgDownstreamVisibilityConditions::NodeTypeBit(0), 0u);
    EXPECT_EQ(DlgDownstreamVisibilityConditions::NodeTypeBit(18), 0u);
    EXPECT_FALSE(conditions.Evaluate(NewRun(), budget, nullptr, nullptr)) << "nothing to start from";
}

// Writes each run object it is shown: "instance", a node's name, "child".
class RecordingVisitor : public DlgContextVisitor {
public:
    // Static, because the visitor comes from a factory and the tests never hold the object itself.
    static std::vector<std::string>& Seen()
    {
        static std::vector<std::string> sSeen;
        return sSeen;
    }
    void VisitInstance(Ptr<DlgInstance>) override { Seen().push_back("instance"); }
    void VisitChildInstance(Ptr<DlgChildInstance>) override { Seen().push_back("child"); }
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override
    {
        // The cast holds only while OrganizerFactory is in use: both kinds it makes derive from
        // TestNodeInstance.
        auto* node = static_cast<TestNodeInstance*>(instance.get());
        Seen().push_back(node->Name());
    }
};

// A node kind that runs the chain starting at the node its behaviour names
// ("organize:X") nested, as the conditional, jump and sequence kinds do.
class TestOrganizerInstance : public TestNodeInstance, public DlgNodeInstanceOrganizer {
public:
    using TestNodeInstance::TestNodeInstance;
    // "organize:" has 9 characters, so "organize:B" gives the start id B. With nothing after the
    // colon startId is left as it came, and no chain is run. The prefix itself is not checked: any
    // behaviour longer than 9 characters would be taken for one.
    void ChooseNext(DlgObjID& startId, int, DlgObjID&, bool, bool, Handle<Dlg>&) override
    {
        const std::string& what = Behaviour()[Name()];
        if (what.size() > 9)
            startId = Id(what.substr(9));
    }
    // The prologue comes first so that a halted node ends before the nested chain is moved on.
    int Update() override
    {
        if (!GatedPrologue())
            return eEndsRun;
        return DlgNodeInstanceOrganizer::Update(*this);
    }
    DlgInstance* GetActiveSubInstance() override { return GetNestedInstance(); }
};

class OrganizerFactory : public DlgNodeInstanceFactory {
public:
    Ptr<DlgNodeInstance> Make(int, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                              const WeakPointer<DlgNode>& node) override
    {
        // Picked by id, not by node kind, so only N organizes; a null node gets the plain
        // instance.
        if (node && node->GetID() == Id("N"))
            return Ptr<DlgNodeInstance>(new TestOrganizerInstance(context, dlg, node));
        return Ptr<DlgNodeInstance>(new TestNodeInstance(context, dlg, node));
    }
};

// The chain A -> N -> D, and B -> C in a second folder; N organizes.
class DlgOrganizerTest : public DlgTest {
protected:
    void SetUp() override
    {
        Behaviour().clear();
        Log().clear();
        RecordingVisitor::Seen().clear();
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        DlgGraphBuilder build(mDlg);
        build.Head<DlgFolderChild>(build.Folder("F", "main"), "FC", "A");
        build.Node<DlgNodeText>("A", "FC", true);
        build.Node<DlgNodeConditional>("N", "A");
        build.Node<DlgNodeText>("D", "N");
        // No link leads from the first folder to this one, so "begin B" in the log can only come
        // from N.
        build.Head<DlgFolderChild>(build.Folder("G", "side"), "GC", "B");
        build.Node<DlgNodeText>("B", "GC", true);
        build.Node<DlgNodeText>("C", "B");
        mHandle = Handle<Dlg>(HandleObjectInfo::Create(String("organize.dlog"), GetMetaClassDescription<Dlg>(), &mDlg));
        mExecutor.SetModeBits(3);
    }
    // Drops runs that a test left holding while the dialog and property set they use still exist.
    void TearDown() override { mExecutor.Clear(); }

    int Run()
    {
        Ptr<DlgContext> run(new DlgContext(mHandle, DlgContext::eLiveRun, &mIds, Ptr<PropertySet>(&mState)));
        run->AddVisitor(DlgContextVisitorFactoryOf<RecordingVisitor>::Get());
        return mExecutor.RunDlg(run, Id("A"), false);
    }

    Dlg mDlg;
    Handle<Dlg> mHandle;
    UID::Generator mIds;
    PropertySet mState;
    DlgExecutor mExecutor;
    OrganizerFactory mFactory;
    // Declared after mFactory and thus destroyed before it, so the swap ends while the factory
    // still exists.
    ScopedSwap<DlgNodeInstanceFactory> mUseFactory{&mFactory};
};

TEST_F(DlgOrganizerTest, TheChosenChainRunsNestedAndTheNodeKeepsControlUntilItEnds)
{
    Behaviour()["N"] = "organize:B";
    Behaviour()["C"] = "hold";
    const int id = Run();
    mExecutor.Update();
    // One Update goes as far as it can: through A, into N, and through B to C, which holds.
    EXPECT_THAT(Log(), ElementsAre("begin A", "end A", "begin N", "begin B", "end B", "begin C"));
    Ptr<DlgInstance> outer = mExecutor.FindInstance(id);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->GetCurrentNodeInstance()->GetState(), DlgNodeInstance::eKeepsControl);
    EXPECT_NE(outer->GetInnermostInstance(), outer.get()) << "the nested run is reachable";
    mExecutor.Update();
    mExecutor.Update();
    EXPECT_EQ(Log().size(), 6u) << "C holds, so does N";
    Behaviour()["C"] = "";
    mExecutor.Update();
    EXPECT_THAT(Log(), ElementsAre("begin A", "end A", "begin N", "begin B", "end B", "begin C", "end C", "end N",
                                   "begin D", "end D"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    // Each run object once, the nested instance too, however long it ran.
    EXPECT_THAT(RecordingVisitor::Seen(), ElementsAre("instance", "A", "N", "instance", "B", "C", "D"));
    // A new context on the same property set reads the stored count: N was updated four times but
    // executed once.
    Ptr<DlgContext> reader(new DlgContext(mHandle, DlgContext::eLiveRun, &mIds, Ptr<PropertySet>(&mState)));
    EXPECT_EQ(reader->GetExecutionCount(Id("N")), 1);
}

TEST_F(DlgOrganizerTest, AChainEndingInItsFirstStepCompletesTheNodeInTheSameUpdate)
{
    Behaviour()["N"] = "organize:B";
    Run();
    mExecutor.Update();
    EXPECT_THAT(Log(), ElementsAre("begin A", "end A", "begin N", "begin B", "end B", "begin C", "end C", "end N",
                                   "begin D", "end D"));
}

TEST_F(DlgOrganizerTest, NoChainOrOneThatCannotStartCompletesTheNode)
{
    // The first names no start node, the second an id that no node of the graph has; N ends either
    // way with nothing nested begun.
    for (const char* what : {"organize:", "organize:E"}) {
        SCOPED_TRACE(what);
        Log().clear();
        Behaviour()["N"] = what;
        Run();
        mExecutor.Update();
        EXPECT_THAT(Log(), ElementsAre("begin A", "end A", "begin N", "end N", "begin D", "end D"));
    }
}

TEST_F(DlgOrganizerTest, AStopQueuedInsideTheChainEndsTheOuterInstance)
{
    Behaviour()["N"] = "organize:B";
    Behaviour()["C"] = "stop";
    int ended = 0;
    const int id = Run();
    mExecutor.FindInstance(id)->AddEndCallback([&](int) { ++ended; });
    mExecutor.Update();
    // There is no "end C", no "end N" and no D: the stop ends the whole run, not just the nested
    // chain.
    EXPECT_THAT(Log(), ElementsAre("begin A", "end A", "begin N", "begin B", "end B", "begin C"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "the outer instance acted on the stop and finished";
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace dlg_test
