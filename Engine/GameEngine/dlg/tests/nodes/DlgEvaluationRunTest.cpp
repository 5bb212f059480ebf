/*
 * Checks searches that walk a dialog's node chain without playing it: finding the first node of
 * given kinds, collecting them all, looking downstream to decide visibility, and asking whether
 * unplayed text lies behind choices. Two fixtures build small dialogs on the shared run fixture,
 * one a straight chain and one with nested choices, and the tests compare node ids, names and
 * counts. Contexts made by the fixture share one state set, so an execution count written through
 * one context is seen by the next. The visibility test also plays real runs, to show the condition
 * at work in the flow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/runtime/DlgEvaluation.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"
#include "dlg/tests/runtime/DlgQueued.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;

DlgNodeCriteria OfTypes(std::initializer_list<int> types)
{
    DlgNodeCriteria criteria;
    for (int type : types)
        criteria.AddClassID(type);
    return criteria;
}

// Names come from the map the fixture fills in Node(), in the order of the found list. An id that
// was not built that way is inserted with an empty name, so it shows up as an empty entry.
std::vector<std::string> FoundNames(const DCArray<DlgObjIDAndDlg>& found)
{
    std::vector<std::string> names;
    for (int i = 0; i < found.GetSize(); ++i)
        names.push_back(NodeNames()[found[i].mID.GetID()]);
    return names;
}

// S (start) -> N (notes) -> T1 (text) -> T2 (text) -> X (exit).
class DlgEvaluationRunTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        // The folder child made here gets the id "FC", which is why S names "FC" as its previous
        // and is flagged as the first of its chain.
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        Node<DlgNodeNotes>("N", "S");
        Node<DlgNodeText>("T1", "N");
        Node<DlgNodeText>("T2", "T1");
        Node<DlgNodeExit>("X", "T2");
        Done();
    }
};

TEST_F(DlgEvaluationRunTest, EvaluatingToATextNodeAnswersTheFirstAndLeavesTheCallersQueueWhole)
{
    Ptr<DlgContext> caller = NewRun();
    DlgTransitionQueue& queue = *caller->GetTransitionQueue();
    // The jump is added before the stop, yet the queue is later read as {3, 1000} then {1, 500}:
    // the higher priority stands in front. Both entries must still be there after the evaluation,
    // which runs from this same context.
    DlgTransition& jump = queue.Add(DlgTransitionQueue::eJump, DlgTransitionQueue::eJumpPriority);
    jump.mPayload.SetKeyValue(Symbol("jump to node id"), Id("T2"), true);
    queue.Add(DlgTransitionQueue::eStop, DlgTransitionQueue::eStopPriority);

    // The empty dialog handle makes the search use the context's own dialog, as the check on mDlg
    // shows. From S the walk passes N, which is not a text node, and answers T1 rather than T2,
    // the jump's target.
    const DlgNodeRef found =
        mExecutor.EvaluateToNodeFrom(caller, Handle<Dlg>(), OfTypes({DlgNodeText::kType}), Id("S"), false);
    EXPECT_EQ(found.mpNode, D().FindByID(Id("T1")));
    EXPECT_EQ(found.mDlg, mHandle);
    EXPECT_EQ(Queued(queue), (std::vector<std::pair<int, int>>{{3, 1000}, {1, 500}})) << "no halt left behind";
    DlgTransition* front = queue.Front();
    ASSERT_NE(front, nullptr);
    // The stop has to come off first, because the jump and its payload lie behind it.
    queue.PopFront();
    const DlgObjID* target = queue.Front()->mPayload.GetKeyValuePtr<DlgObjID>(Symbol("jump to node id"), false);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, Id("T2"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "nothing of the evaluation stays";
    EXPECT_EQ(mExecutor.GetModeBits(), 3);
    EXPECT_EQ(Count("S"), 0) << "a plain evaluation counts nothing";

    // The start node is itself tested against the criteria. The last argument is true here, so the
    // visit to S goes into the shared state and Count("S") rises from 0 to 1.
    EXPECT_EQ(mExecutor.EvaluateToNodeFrom(caller, Handle<Dlg>(), OfTypes({DlgNodeStart::kType}), Id("S"), true).mpNode,
              D().FindByID(Id("S")))
        << "the start node itself";
    EXPECT_EQ(Count("S"), 1) << "a counting evaluation counts";
    // A start given by name is looked up first, then matched like one given by id, so T2 answers
    // itself. A start that cannot be found, by id or by name, gives a null node.
    EXPECT_EQ(mExecutor.EvaluateToNodeByName(caller, Handle<Dlg>(), OfTypes({DlgNodeText::kType}), Symbol("T2"), false)
                  .mpNode,
              D().FindByID(Id("T2")));
    EXPECT_EQ(
        mExecutor.EvaluateToNodeFrom(caller, Handle<Dlg>(), OfTypes({DlgNodeText::kType}), Id("nowhere"), false).mpNode,
        nullptr);
    EXPECT_EQ(mExecutor.EvaluateToNodeByName(caller, Handle<Dlg>(), OfTypes({1}), Symbol("nobody"), false).mpNode,
              nullptr);
}

TEST_F(DlgEvaluationRunTest, CollectingListsEveryNodeOfTheKindsPassedInOrder)
{
    DCArray<DlgObjIDAndDlg> found;
    // Results follow the walk, not the order of the kinds: text is passed before start, but S is
    // listed first.
    Dlg::CollectNodesOfType(found, NewRun(), Handle<Dlg>(), OfTypes({DlgNodeText::kType, DlgNodeStart::kType}), Id("S"),
                            DlgObjID::GetNullID(), false);
    EXPECT_THAT(FoundNames(found), ElementsAre("S", "T1", "T2"));
    mExecutor.CollectNodesOfType(found, NewRun(), Handle<Dlg>(), OfTypes({DlgNodeExit::kType}), Id("T1"),
                                 DlgObjID::GetNullID(), false);
    EXPECT_THAT(FoundNames(found), ElementsAre("S", "T1", "T2", "X")) << "appended";
    Handle<Dlg> unloaded;
    // Both the context and the handle lack a dialog, so there is nothing to walk, and the four
    // entries already in the list stay.
    mExecutor.CollectNodesOfType(found, Ptr<DlgContext>(new DlgContext()), unloaded, OfTypes({11}), Id("S"),
                                 DlgObjID::GetNullID(), false);
    EXPECT_EQ(found.GetSize(), 4) << "no dialog: nothing added";
}

TEST_F(DlgEvaluationRunTest, ADownstreamConditionHoldsWhenTheChainReachesAnExitWithinItsBudget)
{
    DlgNode* s = D().FindByID(Id("S"));
    DlgDownstreamVisibilityConditions& downstream = s->mVisCond.mDownstreamVisCond;
    int budget = 2;
    // The budget is passed by reference and lowered by the nodes made on the walk. With no types
    // set no walk happens, so the 2 is untouched.
    EXPECT_TRUE(downstream.Evaluate(NewRun(), budget, s, nullptr)) << "no types: held without a run";
    EXPECT_EQ(budget, 2);

    downstream.SetNodeType(DlgNodeExit::kType, true);
    budget = DlgContext::kNoBudget;
    EXPECT_TRUE(downstream.Evaluate(NewRun(), budget, s, nullptr));
    EXPECT_EQ(budget, DlgContext::kNoBudget);
    // N, T1, T2 and X are made on the way: four.
    budget = 4;
    EXPECT_TRUE(downstream.Evaluate(NewRun(), budget, s, nullptr));
    EXPECT_EQ(budget, 0);
    // One short of the four nodes needed: making X takes the budget from 0 to -1, and the
    // condition fails although X is of the wanted kind.
    budget = 3;
    EXPECT_FALSE(downstream.Evaluate(NewRun(), budget, s, nullptr));
    EXPECT_EQ(budget, -1) << "spent";

    // Exit has to be cleared before idle is tested, since reaching any one of the set types is
    // enough for the condition to hold.
    downstream.SetNodeType(DlgNodeExit::kType, false);
    downstream.SetNodeType(DlgNodeIdle::kType, true);
    budget = DlgContext::kNoBudget;
    EXPECT_FALSE(downstream.Evaluate(NewRun(), budget, s, nullptr)) << "no idle ahead";
}

TEST_F(DlgEvaluationRunTest, AnObjectWhoseChainReachesNoNodeOfItsTypesIsHiddenInARun)
{
    DlgNode* t1 = D().FindByID(Id("T1"));
    t1->mVisCond.mDownstreamVisCond.SetNodeType(DlgNodeIdle::kType, true);
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "N", "T2", "X"));
    // Idle stays set beside exit. T1 becomes visible again because X is reached, though no idle
    // node is.
    t1->mVisCond.mDownstreamVisCond.SetNodeType(DlgNodeExit::kType, true);
    // The seen list is static and shared by all runs, so without clearing it the second run's
    // names would follow the first's.
    NodeNameVisitor::Seen().clear();
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "N", "T1", "T2", "X"));
}

// S -> CH1 with choices A (-> TA -> CH2) and B (-> TB -> CH2); CH2 with
// choice C (-> TC -> CH3); CH3 with choice D (-> TD).
class DlgUnplayedTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        auto& ch1 = Node<DlgNodeChoices>("CH1", "S");
        Build().Head<DlgChoice>(ch1.mChoices, "A", "TA");
        Build().Head<DlgChoice>(ch1.mChoices, "B", "TB");
        Node<DlgNodeText>("TA", "A", true);
        auto& ch2 = Node<DlgNodeChoices>("CH2", "TA");
        // CH2 was built as the follower of TA, so TB needs its link set by hand. This gives CH2
        // two ways in, which the test of repeated looks relies on.
        Node<DlgNodeText>("TB", "B", true).mNext = DlgNodeLink(Id("CH2"), DlgNodeLink::eUnspecified);
        Build().Head<DlgChoice>(ch2.mChoices, "C", "TC");
        Node<DlgNodeText>("TC", "C", true);
        auto& ch3 = Node<DlgNodeChoices>("CH3", "TC");
        Build().Head<DlgChoice>(ch3.mChoices, "D", "TD");
        Node<DlgNodeText>("TD", "D", true);
        Done();
    }
    bool Leads(int depth, bool skipVisited = true)
    {
        return DlgLeadsToUnplayedNode(NewRun(), Handle<Dlg>(), OfTypes({DlgNodeText::kType}), Id("S"),
                                      DlgObjID::GetNullID(), depth, skipVisited);
    }
    // Raises the count straight in the shared state, without running the node. The contexts that
    // Leads() makes afterwards read the same state.
    void Played(const char* node) { NewRun()->IncrementExecutionCount(Id(node)); }
    // Node instances one call makes.
    int Made(int depth, bool skipVisited = true)
    {
        const int before = mFactory.mMade;
        // The answer is dropped; only the growth of the factory's counter over the call matters.
        Leads(depth, skipVisited);
        return mFactory.mMade - before;
    }
};

TEST_F(DlgUnplayedTest, EachDepthLooksOneLevelOfChoicesFurther)
{
    // At depth 0 the walk covers S and CH1 but nothing behind the choices. Depth 1 adds TA and TB,
    // depth 2 adds TC, and depth 3 adds TD.
    EXPECT_FALSE(Leads(0)) << "no text node straight ahead";
    EXPECT_TRUE(Leads(1));
    Played("TA");
    EXPECT_TRUE(Leads(1)) << "TB still unplayed";
    Played("TB");
    EXPECT_FALSE(Leads(1));
    EXPECT_TRUE(Leads(2));
    Played("TC");
    EXPECT_FALSE(Leads(2));
    EXPECT_TRUE(Leads(3));
    Played("TD");
    EXPECT_FALSE(Leads(3));
    EXPECT_FALSE(Leads(-1));
}

TEST_F(DlgUnplayedTest, TheWalkGrowsWithDepthAndLooksBehindAChoicesNodeOncePerCall)
{
    // With every text node played no search can end early on a hit, so the instance counts reflect
    // the whole walk at each depth.
    for (const char* node : {"TA", "TB", "TC", "TD"})
        Played(node);
    const int depth0 = Made(0);
    const int depth1 = Made(1);
    const int depth2 = Made(2);
    EXPECT_LT(depth0, depth1);
    EXPECT_LT(depth1, depth2);
    EXPECT_LT(Made(2, true), Made(2, false)) << "CH2, reached through A and B, is looked behind once";
    // Hidden choices are not looked behind.
    RuleAnswers rules;
    rules.mHolds["shut"] = false;
    D().FindChildByID(Id("A"))->mVisCond.GetRule()->mName = "shut";
    D().FindChildByID(Id("B"))->mVisCond.GetRule()->mName = "shut";
    // TC becomes unplayed again and would be found at depth 2 if A or B were open. The false
    // answer therefore comes from the two hidden choices.
    DlgContext::EraseExecutionCount(DlgContext::GetExecutionCountMap(&mState), Id("TC"));
    EXPECT_FALSE(Leads(2));
}

} // namespace
} // namespace dlg_test
