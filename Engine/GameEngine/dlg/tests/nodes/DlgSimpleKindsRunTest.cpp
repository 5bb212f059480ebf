/*
 * Runs small dialog graphs through an executor and checks which nodes are entered, how often they
 * are counted, what is logged and whether the run ends. Each fixture's SetUp builds its graph
 * between Chain and Done. A test then calls Start, which runs until a node holds, and Update for
 * every further step. NodeNameVisitor::Seen() gathers node names across runs, so a test that
 * starts twice must clear it or expect both runs' names. Fixtures keep raw pointers to some nodes
 * so that a test can change their settings after the graph is built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dlg/conditions/DlgCondition.h"
#include "dlg/nodes/DlgNodeInstanceJump.h"
#include "dlg/seams/DlgProceduralSeam.h"
#include "dlg/tests/DlgFakeCpuTime.h"
#include "dlg/tests/DlgNewCondition.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"
#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "shell/GameEngine.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;
using Names = std::vector<std::string>;

// S -> X (exit) -> T.
class DlgExitKindTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        Chain("F", "S");
        // The second argument names what the node hangs from: the previous node, or, with the
        // trailing true, the owner of the chain it begins.
        Node<DlgNodeStart>("S", "FC", true);
        Node<DlgNodeExit>("X", "S");
        Node<DlgNodeText>("T", "X");
        Done();
    }
};

TEST_F(DlgExitKindTest, ALiveRunStopsAtTheExit)
{
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "X"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "the stop was acted on and the run retired";
    // The exit is counted although it ends the run.
    EXPECT_EQ(Count("X"), 1);
}

TEST_F(DlgExitKindTest, AnEvaluationStaysOnTheExitAndACountingOnePassesThrough)
{
    Start("S", DlgContext::eEvaluation);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "X"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 1);
    EXPECT_EQ(Count("X"), 0);
    // The evaluation still sits on X, so its run is dropped before the next one starts. Counts are
    // not reset, but X stood at 0, so the 1 expected below comes from the counting run alone.
    mExecutor.Clear();
    NodeNameVisitor::Seen().clear();
    Start("S", DlgContext::eCountingEvaluation);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "X", "T"));
    EXPECT_EQ(Count("X"), 1);
    EXPECT_EQ(Count("T"), 1);
}

// S -> W (wait: 2 s) -> T.
class DlgWaitKindTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        auto& wait = Node<DlgNodeWait>("W", "S");
        // The length of the wait lives in this condition, not in the wait node.
        auto* time = NewCondition<DlgConditionTime>();
        time->mSeconds = 2.0f;
        wait.AddCondition(time);
        Node<DlgNodeText>("T", "W");
        Done();
    }
    // Held for the fixture's life, while the tests move the clock through the static Advance.
    FakeCpuTime mTime;
};

TEST_F(DlgWaitKindTest, AWaitHoldsUntilItsTimeHasPassedOutsideAPause)
{
    const int id = Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "W"));
    FakeCpuTime::Advance(1.0);
    mExecutor.Update();
    mExecutor.Pause(id);
    FakeCpuTime::Advance(5.0);
    mExecutor.Update();
    mExecutor.Resume(id);
    // Counted so far: 1.0 before the pause and 0.5 after it, so 1.5 of the 2 seconds. Had the
    // pause counted, the total would be 6.5 and T would already have been seen.
    FakeCpuTime::Advance(0.5);
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "W")) << "the paused five seconds did not count";
    // This brings the counted time to exactly 2.0, which is enough: the wait ends on reaching its
    // time, not only on passing it.
    FakeCpuTime::Advance(0.5);
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "W", "T"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
}

TEST_F(DlgWaitKindTest, EvaluationsPassAWaitAtOnce)
{
    // The clock is not moved and there is no Update, so T is reached within Start itself.
    Start("S", DlgContext::eEvaluation);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "W", "T"));
}

// The idle manager as far as idles go: notes each request.
class RecordingIdles : public DlgProceduralSeam {
public:
    RecordingIdles() : mInstalled(this) {}
    IdleResult IdleManagerSetIdle(Symbol group, int slot, const Handle<Chore>& idle, int style, float time) override
    {
        // Only the latest group is kept, so a test must look at it before starting another run.
        mGroup = group;
        // std::to_string prints a float with six decimals, so a time of -1 is noted as
        // "-1.000000".
        mCalls.push_back(std::to_string(slot) + " " + idle.GetObjectName().ToStdString() + " " + std::to_string(style) +
                         " " + std::to_string(time));
        return eIdleSet;
    }
    Symbol mGroup;
    std::vector<std::string> mCalls;
    // Declared last, so it is built after mGroup and mCalls and destroyed before them: both
    // members exist for as long as the seam is held.
    ScopedSeam<DlgProceduralSeam> mInstalled;
};

// S -> I (idle) -> L (logic) -> T.
class DlgIdleLogicKindTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpIdle = &Node<DlgNodeIdle>("I", "S");
        // The chore has a name but no object behind it. The name is enough, as it is what
        // RecordingIdles notes.
        mpIdle->mhIdle =
            Handle<Chore>(HandleObjectInfo::Create(String("lean.chore"), GetMetaClassDescription<Chore>(), nullptr));
        mpIdle->mIdleSlot = 3;
        mpLogic = &Node<DlgNodeLogic>("L", "I");
        mpLogic->mRule.mName = "door";
        Node<DlgNodeText>("T", "L");
        Done();
    }
    DlgNodeIdle* mpIdle = nullptr;
    DlgNodeLogic* mpLogic = nullptr;
};

TEST_F(DlgIdleLogicKindTest, AnIdleAsksForTheContextsGroupWithDefaultsOrOverrides)
{
    RecordingIdles idles;
    const int id = Start("S");
    // The group is named after the run's id: run 7 would ask for "DlgContext7".
    EXPECT_EQ(idles.mGroup, Symbol(String("DlgContext") + std::to_string(id).c_str()));
    // Each override value counts only with its own option set to eOverride. The first run left
    // both options alone and so asked for style 1 and time -1.
    mpIdle->mOverrideOptionStyle = DlgNodeIdle::eOverride;
    mpIdle->mOverrideOptionTime = DlgNodeIdle::eOverride;
    mpIdle->mTransitionStyleOverride = 7;
    mpIdle->mTransitionTimeOverride = 0.75f;
    Start("S");
    EXPECT_THAT(idles.mCalls, ElementsAre("3 lean.chore 1 -1.000000", "3 lean.chore 7 0.750000"));
    Start("S", DlgContext::eCountingEvaluation);
    Start("S", DlgContext::eEvaluation);
    EXPECT_EQ(idles.mCalls.size(), 2u) << "evaluations set no idle";
    // Two live runs and the counting evaluation make 3; the plain evaluation adds nothing.
    EXPECT_EQ(Count("I"), 3);
}

// No RecordingIdles is installed here, so no idle group is found. The node must still complete, or
// the run would never reach L and T.
TEST_F(DlgIdleLogicKindTest, WithoutAnIdleGroupTheIdleWarnsAndCompletes)
{
    // Drops lines logged while the graph was being built.
    mCapture.Clear();
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "I", "L", "T"));
    EXPECT_THAT(Texts(), testing::Contains("Warning, Idle Node Instance unable to find idle group.  Not initiating "
                                           "idle..."));
}

TEST_F(DlgIdleLogicKindTest, LogicPerformsOrElsePerformsLiveOnlyAndCountsInRunMode3)
{
    RuleAnswers rules;
    Start("S");
    // The first run had no answer set for "door" and took the "then" side, so a rule holds unless
    // told otherwise. This sends the second run to the "else" side.
    rules.mHolds["door"] = false;
    Start("S");
    EXPECT_THAT(rules.mPerformed, ElementsAre("then door", "else door"));
    Start("S", DlgContext::eCountingEvaluation);
    // The two live runs and the counting evaluation, which counts the node without performing
    // either side.
    EXPECT_EQ(Count("L"), 3);
    Start("S", DlgContext::eEvaluation);
    EXPECT_EQ(Count("L"), 3);
    EXPECT_EQ(rules.mPerformed.size(), 2u);
    EXPECT_EQ(rules.mTests["door"], 2) << "evaluations do not even test the rule";
}

// Script nodes under a live script state whose TestYield() yields the
// running thread until the next script update.
class DlgScriptKindTest : public DlgKindsRunTest {
protected:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        mpEngine = std::make_unique<GameEngine>();
        // The prefs set goes into the object cache by name, and the engine's prefs handle is
        // pointed at the same object, before the script manager is initialized.
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        mpEngine->mhPrefs = prefs->GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        // The lambda captures nothing, so it converts to the plain C function pointer Lua needs.
        // The result of the yield is returned straight to Lua.
        lua_register(ScriptManager::GetState(), "TestYield",
                     [](lua_State* L) { return ScriptManager::YieldThread(L); });
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpScript = &Node<DlgNodeScript>("P", "S");
        // The thread loops until a test sets the global go, then adds one to ran. Since ran starts
        // as nil, "nil" means not finished and "1" means finished exactly once.
        mpScript->mScriptText = "while not go do TestYield() end ran = (ran or 0) + 1";
        Node<DlgNodeText>("T", "P");
        Done();
    }
    // The base fixture is torn down while the script state still exists. The engine goes last,
    // after the script manager is shut down and the pending property callbacks are handled.
    void TearDown() override
    {
        DlgKindsRunTest::TearDown();
        ScriptManager::Shutdown();
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
    }
    static std::string Global(const char* name)
    {
        const DCArray<String> values = ScriptManager::ExecuteCommand(String("return ") + name);
        // An unset global still comes back as one value, "nil"; "?" marks any other number of
        // results.
        return values.GetSize() == 1 ? values[0].ToStdString() : "?";
    }

    std::unique_ptr<GameEngine> mpEngine;
    DlgNodeScript* mpScript = nullptr;
};

TEST_F(DlgScriptKindTest, ABlockingScriptKeepsControlUntilItsThreadEnds)
{
    mpScript->mbBlocking = true;
    Start("S");
    // The thread is still yielded, so an update of the executor alone must not move the run past
    // P.
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "P"));
    ScriptManager::ExecuteCommand("go = true");
    // Resumes the yielded thread, which now sees go and ends. This has to come before the
    // executor's update, which moves on only once the thread is done.
    ScriptManager::Update();
    EXPECT_EQ(Global("ran"), "1");
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "P", "T"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
}

TEST_F(DlgScriptKindTest, ANonBlockingScriptGoesOnWhileItsThreadRuns)
{
    mpScript->mbBlocking = false;
    Start("S");
    // T is reached within Start, while ran is still nil because the thread is waiting on go.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "P", "T"));
    EXPECT_EQ(Global("ran"), "nil");
    ScriptManager::ExecuteCommand("go = true");
    ScriptManager::Update();
    EXPECT_EQ(Global("ran"), "1");
}

// Notes the post-exit calls of each instance that ends.
class PostExitExecutor : public DlgExecutor {
public:
    // Asks the ending instance for its deferred script texts and stores them without running them.
    void OnDialogEnd(const Ptr<DlgInstance>& instance) override
    {
        DCArray<String> calls;
        instance->GetPostExitScriptCalls(calls);
        for (int i = 0; i < calls.GetSize(); ++i)
            mCalls.push_back(calls[i].ToStdString());
    }
    std::vector<std::string> mCalls;
};

TEST_F(DlgScriptKindTest, AScriptDeferredToRetirementRunsOnlyWhenTheDialogEnds)
{
    // Used in place of mExecutor, since the end of the dialog has to arrive at the override above.
    PostExitExecutor executor;
    executor.SetModeBits(3);
    mpScript->mbExecuteOnInstanceRetire = true;
    mpScript->mbBlocking = true;
    mpScript->mScriptText = "ran = 1";
    executor.RunDlg(NewRun(), Id("S"), false);
    // Brings the run to P, which holds because it is blocking. The script has neither run nor been
    // handed out yet.
    executor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "P"));
    EXPECT_EQ(Global("ran"), "nil");
    EXPECT_TRUE(executor.mCalls.empty());
    executor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "P", "T")) << "blocking without a thread: the next update";
    EXPECT_THAT(executor.mCalls, ElementsAre("ran = 1"));
    EXPECT_EQ(Global("ran"), "nil") << "the manager runs them";
}

// F: S -> J (jump) -> T -> E (exit); G: K -> R -> M.
class DlgJumpKindTest : public DlgKindsRunTest {
public:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpJump = &Node<DlgNodeJump>("J", "S");
        Node<DlgNodeText>("T", "J");
        Node<DlgNodeExit>("E", "T");
        // A second chain apart from F, so K, R and M are entered only by a jump or by starting at
        // K.
        Chain("G", "K");
        Node<DlgNodeText>("K", "GC", true);
        mpReturn = &Node<DlgNodeJump>("R", "K");
        // R goes back to the jump that led here, if that jump asked for a return; otherwise the
        // run carries on to M.
        mpReturn->mJumpBehavior = DlgNodeJump::eReturn;
        Node<DlgNodeText>("M", "R");
        Done();
    }
    // Aims J at a node by name. This and the node pointers are public because the case lambdas
    // reach them through a reference to this class, which protected access would not allow from
    // the derived test class.
    void To(const char* name, int behaviour = DlgNodeJump::eJumpAndExecute)
    {
        mpJump->mJumpTargetClass = DlgNodeJump::eToName;
        mpJump->mJumpToName = *name ? Symbol(name) : Symbol(uint64_t(0));
        mpJump->mJumpBehavior = behaviour;
    }

    DlgNodeJump* mpJump = nullptr;
    DlgNodeJump* mpReturn = nullptr;
};

TEST_F(DlgJumpKindTest, JumpsEndAsTheirTargetsSay)
{
    struct Case {
        const char* name;
        // Changes the freshly built graph and the rule answers before the run starts.
        std::function<void(DlgJumpKindTest&, RuleAnswers&)> set;
        Names seen;
        std::vector<std::string> lines;
    };
    const std::string missingName = "Warning, jumping did not specify target name, terminating...";
    const std::string unknownName = "Warning, jump target not found, terminating...";
    const Case cases[] = {
        {"to a name", [](DlgJumpKindTest& t, RuleAnswers&) { t.To("K"); }, {"S", "J", "K", "R", "M"}, {}},
        {"to an unknown name", [](DlgJumpKindTest& t, RuleAnswers&) { t.To("Q"); }, {"S", "J"}, {unknownName}},
        {"to no name", [](DlgJumpKindTest& t, RuleAnswers&) { t.To(""); }, {"S", "J"}, {missingName}},
        {"obeying an invisible target",
         [](DlgJumpKindTest& t, RuleAnswers& rules) {
             // K's rule fails and J obeys it, so the jump is not taken and the run goes on to T as
             // if J were a plain node.
             t.To("K");
             t.mpJump->mVisibilityBehavior = DlgNodeJump::eObeyVisibility;
             t.D().FindByID(Id("K"))->mVisCond.GetRule()->mName = "hidden";
             rules.mHolds["hidden"] = false;
         },
         {"S", "J", "T", "E"},
         {}},
        {"ignoring an invisible target",
         [](DlgJumpKindTest& t, RuleAnswers& rules) {
             // Without eObeyVisibility the jump is taken even though K is hidden. K itself is not
             // entered, but the chain goes on behind it with R and M.
             t.To("K");
             t.D().FindByID(Id("K"))->mVisCond.GetRule()->mName = "hidden";
             rules.mHolds["hidden"] = false;
         },
         {"S", "J", "R", "M"},
         {}},
        {"executing and returning",
         [](DlgJumpKindTest& t, RuleAnswers&) { t.To("K", DlgNodeJump::eJumpExecuteAndReturn); },
         {"S", "J", "K", "R", "T", "E"},
         {}},
        {"to the parent without one",
         [](DlgJumpKindTest& t, RuleAnswers&) {
             t.mpJump->mJumpTargetClass = DlgNodeJump::eToParent;
             // Links the head of the chain to an id that no node has, so the search for an owner
             // finds nothing.
             t.D().FindByID(Id("S"))->mPrev = DlgNodeLink(Id("nobody"), DlgNodeLink::eUnspecified);
         },
         {"S", "J"},
         {"Error attempting to jump to parent of node with id \"\" - parent not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new graph, so a rule name or link set by one case cannot reach
        // the next. SetUp also points mpJump and mpReturn at the new nodes.
        Rebuild();
        SetUp();
        RuleAnswers rules;
        c.set(*this, rules);
        mCapture.Clear();
        Start("S");
        // Needed where R has no jump to return to: it holds for one step, and M follows only on
        // the next update.
        mExecutor.Update();
        EXPECT_EQ(NodeNameVisitor::Seen(), c.seen);
        EXPECT_EQ(Texts(), c.lines);
        EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "no run is left waiting on a jump";
        // J is counted even when its target cannot be found.
        EXPECT_EQ(Count("J"), 1);
    }
}

TEST_F(DlgJumpKindTest, AReturnAtTheTopIsTakenByTheJumpItselfOnItsNextStep)
{
    Start("K");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("K", "R"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 1);
    mExecutor.Update();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("K", "R", "M"));
}

TEST_F(DlgJumpKindTest, TheParentOfAChainIsTheObjectOwningIt)
{
    // Hangs a choices node after E with one choice, C1, which holds the chain J0 -> J2.
    auto& choices = Node<DlgNodeChoices>("CH", "E");
    Build().Head<DlgChoice>(choices.mChoices, "C1", "J2");
    Node<DlgNodeText>("J0", "C1", true);
    auto& jump = Node<DlgNodeJump>("J2", "J0");
    jump.mJumpTargetClass = DlgNodeJump::eToParent;
    jump.mJumpToName = Symbol("K");
    // The nodes above were added after Done, so the table of parents has to be rebuilt before a
    // parent can be looked up.
    D().RebuildParentTable();
    // The instance is made by hand and asked for its target directly, so no run is started.
    Ptr<DlgNodeInstanceJump> instance(new DlgNodeInstanceJump(*NewRun(), Handle<Dlg>(), &jump));
    // The owner is the node CH that holds the choice, not the choice C1. K is a valid name, which
    // shows that eToParent ignores mJumpToName.
    EXPECT_EQ(instance->ResolveTarget(), Id("CH")) << "the name is not looked at";
    mpJump->mJumpTargetClass = DlgNodeJump::eToParent;
    Ptr<DlgNodeInstanceJump> top(new DlgNodeInstanceJump(*NewRun(), Handle<Dlg>(), mpJump));
    EXPECT_EQ(top->ResolveTarget(), Id("F")) << "a folder owns the top chain";
}

TEST_F(DlgJumpKindTest, ExecuteAndReturnIntoItsOwnChainStopsAtTheNestingLimitWithOneLine)
{
    // Every pass through J starts S again before the earlier jump has returned, so each one nests
    // a level deeper until the limit of 64.
    To("S", DlgNodeJump::eJumpExecuteAndReturn);
    mCapture.Clear();
    Start("S");
    std::vector<std::string> lines = Texts();
    // Stops the test here if nothing was logged, as lines[0] is read next. It also shows that the
    // error is logged once and not at every level on the way out.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nested more than 64 deep"), std::string::npos) << lines[0];
}

} // namespace
} // namespace dlg_test
