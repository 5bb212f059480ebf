/*
 * Checks that a parallel node runs its visible elements side by side and passes control on only
 * when the last has ended. Each element heads a chain with one wait node, timed by a fake clock
 * that the tests advance by hand before stepping the executor. Stopping the dialog midway and
 * having no visible element at all are covered as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/tests/DlgFakeCpuTime.h"
#include "dlg/tests/DlgNewCondition.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;
using PElement = DlgNodeParallel::PElement;

// F: S -> PAR -> AFTER. Elements: P1 -> W1 (waits 1 s), P2 -> W2 (waits
// 2 s), P3 (hidden) -> W3.
class DlgParallelRunTest : public DlgKindsRunTest {
public:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        mRules.mHolds["hidden"] = false;
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        auto& parallel = Node<DlgNodeParallel>("PAR", "S");
        Node<DlgNodeText>("AFTER", "PAR");
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            auto& element = Build().Head<PElement>(parallel.mPElements, "P" + n, "W" + n);
            // The rule named "hidden" is answered false through mRules, so P3 is not visible and
            // W3 never runs.
            if (i == 3)
                element.mVisCond.GetRule()->mName = "hidden";
            auto& wait = Node<DlgNodeWait>("W" + n, "P" + n, true);
            auto* time = NewCondition<DlgConditionTime>();
            // Wait n lasts n seconds, so W1 ends after the first one-second advance and W2 after
            // the second.
            time->mSeconds = float(i);
            wait.AddCondition(time);
        }
        Done();
    }
    // Null when the run is gone or when its current node is not a parallel one. The raw pointer
    // holds no reference, so it must not outlive the node instance.
    DlgNodeInstanceParallel* Parallel(int id)
    {
        const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
        return instance ? dynamic_cast<DlgNodeInstanceParallel*>(instance->GetCurrentNodeInstance().get()) : nullptr;
    }

    RuleAnswers mRules;
    FakeCpuTime mTime;
};

TEST_F(DlgParallelRunTest, EveryVisibleElementRunsAtOnceAndTheNodeEndsWithTheLast)
{
    const int id = Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "PAR", "W1", "W2"));
    DlgNodeInstanceParallel* parallel = Parallel(id);
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(parallel->GetElementCount(), 2) << "the hidden element is not kept";
    EXPECT_EQ(parallel->GetRunningCount(), 2);
    // Only W1's second is up. The node keeps control with one run left, so AFTER is not seen yet.
    FakeCpuTime::Advance(1.0);
    mExecutor.Update();
    EXPECT_EQ(parallel->GetRunningCount(), 1);
    EXPECT_EQ(parallel->GetState(), DlgNodeInstance::eKeepsControl);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "PAR", "W1", "W2"));
    FakeCpuTime::Advance(1.0);
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "PAR", "W1", "W2", "AFTER"))
        << "the flow goes on in the update in which the last element ended";
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    EXPECT_EQ(Count("PAR"), 1);
}

TEST_F(DlgParallelRunTest, StoppingTheDialogStopsEveryElementsRun)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    DlgNodeInstanceParallel* parallel = Parallel(id);
    ASSERT_NE(parallel, nullptr);
    // The reference keeps the node instance readable after the dialog has been stopped.
    const Ptr<DlgNodeInstance> held(parallel);
    mExecutor.StopInstance(id, true, false);
    // Stopping ends the elements' runs but does not turn the node's state into a completed one.
    EXPECT_EQ(held->GetState(), DlgNodeInstance::eKeepsControl);
    EXPECT_EQ(parallel->GetRunningCount(), 0);
}

TEST_F(DlgParallelRunTest, WithoutVisibleElementsItKeepsControlOnceThenCompletes)
{
    // P3 is hidden already, so this leaves no visible element. It has to happen before Start,
    // which enters the node.
    for (const char* id : {"P1", "P2"})
        D().FindChildByID(Id(id))->mVisCond.GetRule()->mName = "hidden";
    const int id = Start("S");
    ASSERT_NE(Parallel(id), nullptr);
    EXPECT_EQ(Parallel(id)->GetElementCount(), 0);
    // No time is advanced: the first update, inside Start, left the node in control, and this
    // second one alone carries the flow to AFTER.
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "PAR", "AFTER"));
}

} // namespace
} // namespace dlg_test
