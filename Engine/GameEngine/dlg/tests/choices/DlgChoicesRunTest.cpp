/*
 * Runs whole dialogs through an executor to check how choices are filed, announced, taken and
 * withdrawn, and how a conditional node runs its cases. Each fixture builds a small graph, answers
 * rules by name and reads from NodeNameVisitor which nodes ran. A typical test starts a run, looks
 * up a waiting choice, sets its input by id and steps one frame. Selection comes before the
 * executor's update, so the jump of a taken choice is queued by the time nodes advance. Execution
 * counts and dies-off flags are kept in a state set that outlasts a single run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dlg/choices/DlgChoiceInstance.h"
#include "dlg/choices/DlgChoiceRegister.h"
#include "dlg/conditions/DlgCondition.h"
#include "dlg/lines/DlgLine.h"
#include "dlg/nodes/DlgNodeInstanceWait.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "dlg/tests/DlgNewCondition.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/nodes/DlgKindsRunTest.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;
using Choices = DlgChoiceRegister::ChoiceArray;

// Records the ids a callback list is called with.
class ChoiceIdRecorder : public FunctionBase {
public:
    // The vector is borrowed and must outlive the recorder's place in the callback list.
    explicit ChoiceIdRecorder(std::vector<int>* ids) : mpIds(ids) {}
    // Equal by identity, so two recorders are distinct even when they write to the same vector.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    // The value is the run's unique id, passed as a pointer to int.
    void Call(void* value, MetaClassDescription*) override { mpIds->push_back(*static_cast<int*>(value)); }
    std::vector<int>* mpIds;
};

// S -> CH -> W (waits on its input) -> CH2 -> H (waits for ever).
// CH: pre-choice PRE (-> PR), post-choice POST (-> PO); choices C1 (input,
// -> L1), C2 (hidden by a rule, -> L2), C3 (-> T3, a text only: reaches no
// acting node), C4 (input, -> L4). CH2: choice C5 (input, -> L5).
class DlgChoicesRunTest : public DlgKindsRunTest {
public:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        // Any rule named "hidden" fails from here on; a rule without an entry in mHolds holds.
        mRules.mHolds["hidden"] = false;
        DlgChoiceRegister::GetChoicesAvailableCallbacks().Add(new ChoiceIdRecorder(&mAvailable));
        DlgChoiceRegister::GetChoicesChangedCallbacks().Add(new ChoiceIdRecorder(&mChanged));
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpChoices = &Node<DlgNodeChoices>("CH", "S");
        Input(Node<DlgNodeWait>("W", "CH"));
        auto& second = Node<DlgNodeChoices>("CH2", "W");
        auto& hold = Node<DlgNodeWait>("H", "CH2");
        // A time condition without an end keeps the run on H, so a run that leaves H must have
        // been moved by a jump.
        auto* never = NewCondition<DlgConditionTime>();
        never->mDurationClass = DlgConditionTime::eIndefinitely;
        hold.AddCondition(never);

        Build().Head<DlgChoicesChildPre>(mpChoices->mPreChoice, "PRE", "PR");
        Build().Head<DlgChoicesChildPost>(mpChoices->mPostChoice, "POST", "PO");
        Node<DlgNodeLogic>("PR", "PRE", true);
        Node<DlgNodeLogic>("PO", "POST", true);
        Input(Build().Head<DlgChoice>(mpChoices->mChoices, "C1", "L1"));
        Node<DlgNodeLogic>("L1", "C1", true);
        Build().Head<DlgChoice>(mpChoices->mChoices, "C2", "L2").mVisCond.GetRule()->mName = "hidden";
        Node<DlgNodeLogic>("L2", "C2", true);
        // No input condition and no rule: C3 is visible, so its absence from the offered choices
        // comes from where it leads.
        Build().Head<DlgChoice>(mpChoices->mChoices, "C3", "T3");
        Node<DlgNodeText>("T3", "C3", true);
        Input(Build().Head<DlgChoice>(mpChoices->mChoices, "C4", "L4"));
        Node<DlgNodeLogic>("L4", "C4", true);
        Input(Build().Head<DlgChoice>(second.mChoices, "C5", "L5"));
        Node<DlgNodeLogic>("L5", "C5", true);
        Done();
    }
    void TearDown() override
    {
        DlgKindsRunTest::TearDown();
        // The callback lists belong to the register, not to the fixture, while the recorders point
        // at this fixture's vectors. Left in place, they would write to freed memory during a
        // later test.
        DlgChoiceRegister::ClearCallbacks();
    }

    // Each set gets a condition of its own, because the set deletes what it holds.
    static void Input(DlgConditionSet& set) { set.AddCondition(NewCondition<DlgConditionInput>()); }

    // The waiting choices by name.
    std::vector<std::string> Waiting(const Ptr<DlgInstance>& instance)
    {
        Choices choices;
        instance->CollectChoices(choices);
        std::vector<std::string> names;
        // The names keep the order of collection, and a choice other than C1, C4 or C5 shows as
        // "?". A C2 or C3 filed by mistake therefore fails the comparison.
        for (int i = 0; i < choices.GetSize(); ++i)
            names.push_back(choices[i]->mChoiceID == Id("C1")   ? "C1"
                            : choices[i]->mChoiceID == Id("C4") ? "C4"
                            : choices[i]->mChoiceID == Id("C5") ? "C5"
                                                                : "?");
        return names;
    }
    Ptr<DlgChoiceInstance> Waiting(const Ptr<DlgInstance>& instance, const char* choice)
    {
        Choices choices;
        instance->CollectChoices(choices);
        for (int i = 0; i < choices.GetSize(); ++i)
            if (choices[i]->mChoiceID == Id(choice))
                return choices[i];
        // Null when that choice is not waiting, so a test that uses the result directly relies on
        // the choice being on offer.
        return Ptr<DlgChoiceInstance>();
    }
    // The frame as the manager steps it.
    void Frame()
    {
        // A copy, because a step may stop or start runs and so change the executor's own list
        // during the loop. The copied pointers also keep each run alive until the frame ends.
        const DlgExecutor::RunningList running = mExecutor.GetRunning();
        // All runs select before the executor updates: an input set before this frame is followed
        // within it.
        for (const Ptr<DlgInstance>& instance : running)
            DlgChoiceRegister::UpdateInstanceChoices(*instance);
        mExecutor.Update();
    }
    // The input id of the wait node the run is on.
    int WaitInput(const Ptr<DlgInstance>& instance)
    {
        auto* wait = dynamic_cast<DlgNodeInstanceWait*>(instance->GetCurrentNodeInstance().get());
        // Stays -1 when the run is on another kind of node or on none.
        int id = -1;
        if (wait)
            wait->GetInputInstance(id);
        return id;
    }

    RuleAnswers mRules;
    DlgNodeChoices* mpChoices = nullptr;
    std::vector<int> mAvailable;
    std::vector<int> mChanged;
};

TEST_F(DlgChoicesRunTest, OnlyVisibleChoicesLeadingToAnActingNodeAreFiledAndAnnouncedOnce)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    ASSERT_TRUE(instance);
    // Four choices become two: C2 falls to its rule, and C3 leads to a text alone.
    EXPECT_THAT(Waiting(instance), ElementsAre("C1", "C4"));
    EXPECT_THAT(mAvailable, ElementsAre(id));
    EXPECT_EQ(Count("CH"), 1);
    EXPECT_EQ(Count("L1"), 0) << "previews count nothing";
    const Ptr<DlgChoiceInstance> c1 = Waiting(instance, "C1");
    EXPECT_EQ(c1->GetChoicesNode(), mpChoices);
    EXPECT_GT(c1->GetInputID(), 0);
    // The id a test or player answers with is live as soon as the choice is filed.
    EXPECT_TRUE(DlgConditionInstanceInput::IsRegistered(c1->GetInputID()));
}

TEST_F(DlgChoicesRunTest, ATakenChoiceRunsThePreChoiceTheChoiceAndThePostChoiceAndWithdrawsTheOthers)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    // Taken before the frame, since C4 can no longer be looked up once it is withdrawn.
    const int input = Waiting(instance, "C4")->GetInputID();
    DlgConditionInstanceInput::SetInputValue(Waiting(instance, "C1")->GetInputID(), true);
    // The list of seen nodes is shared by all runs, so this drops S, CH and W from the start.
    NodeNameVisitor::Seen().clear();
    Frame();
    // The taken choice jumps away from W although its input was not given, so CH2 does not appear.
    // L1 stands between the pre-choice and the post-choice.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("PR", "L1", "PO"));
    EXPECT_TRUE(Waiting(instance).empty());
    EXPECT_FALSE(DlgConditionInstanceInput::IsRegistered(input)) << "the withdrawn choice let go of its input";
    EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "the pending chains ran out";
    EXPECT_EQ(Count("L1"), 1);
}

// A condition whose test stops and retires its own dialog (as a script
// callback may) while the frame's selection step is evaluating that very
// choice, with nothing else holding the run: the run, the choice and its
// conditions stay whole until the step is over, then go.
TEST_F(DlgChoicesRunTest, AConditionThatStopsItsDialogDuringTheSelectionStepFreesNothingStillInUse)
{
    class StoppingRules : public RuleAnswers {
    public:
        bool RuleTestConditions(Rule& rule) override
        {
            if (rule.mName == "stops" && mOnTest)
                std::exchange(mOnTest, nullptr)();
            return RuleAnswers::RuleTestConditions(rule);
        }
        std::function<void()> mOnTest;
    } rules;
    auto* stops = NewCondition<DlgConditionRule>();
    stops->mRule.mName = "stops";
    // C1 already has its input condition from SetUp; this makes the rule its second, hence the 2
    // checked below.
    dynamic_cast<DlgChoice&>(*mpChoices->mChoices.FindChild(Id("C1"), nullptr)).AddCondition(stops);
    const int id = Start("S");
    int c1Input = -1;
    {
        // The block ends this hold on the choice before the step. A pointer kept by the test would
        // keep the choice alive and hide an early release.
        const Ptr<DlgChoiceInstance> c1 = Waiting(mExecutor.FindInstance(id), "C1");
        ASSERT_TRUE(c1);
        ASSERT_EQ(c1->GetNumConditionInstances(), 2);
        c1Input = c1->GetInputID();
    }
    DlgConditionInstanceInput::SetInputValue(c1Input, true);
    std::vector<int> ended;
    // Raw on purpose: a counted pointer here would hold the run, and the test needs the step
    // itself to be what keeps it whole.
    DlgInstance* raw = mExecutor.FindInstance(id).get();
    raw->AddEndCallback([&ended](int ending) { ended.push_back(ending); });
    // Armed after the start, so that it is the selection step that sets it off.
    rules.mOnTest = [&] { mExecutor.StopInstance(id, true, true); };
    NodeNameVisitor::Seen().clear();
    // The pointer must not be used after this call, as the run may have gone by the time it
    // returns.
    DlgChoiceRegister::UpdateInstanceChoices(*raw);
    // One test in all: the start did not ask this rule, and the stopped step did not ask again.
    EXPECT_EQ(rules.mTests["stops"], 1);
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
    EXPECT_THAT(ended, ElementsAre(id));
    EXPECT_FALSE(DlgConditionInstanceInput::IsRegistered(c1Input)) << "the choice went once the step let go";
    mExecutor.Update();
    EXPECT_TRUE(NodeNameVisitor::Seen().empty()) << "a retired run takes no jump";
}

TEST_F(DlgChoicesRunTest, ARunStoppedAndStartedAgainFromItsChoicesCallbackOffersItsChoicesWhole)
{
    // On the first announcement: the run stops at once (its choices go and
    // their storage is kept) and a new one starts, whose choices node files
    // its choices into an array made afterwards.
    class Restart : public FunctionBase {
    public:
        explicit Restart(DlgChoicesRunTest& test) : mTest(test) {}
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        void Call(void* value, MetaClassDescription*) override
        {
            // Acts on the first announcement. The id is stored when RunDlg returns, so the new
            // run's own announcement, which comes later, finds it set and starts no third run.
            if (mRestarted != -1)
                return;
            // Copied first, because the value may belong to the run that the next line stops.
            const int stopping = *static_cast<int*>(value);
            mTest.mExecutor.StopInstance(stopping, true, true);
            mRestarted = mTest.mExecutor.RunDlg(mTest.NewRun(), Id("S"), false);
        }
        DlgChoicesRunTest& mTest;
        int mRestarted = -1;
    };
    // The list holds the object until TearDown clears it, so the test can still read mRestarted
    // through this pointer.
    auto* restart = new Restart(*this);
    DlgChoiceRegister::GetChoicesAvailableCallbacks().Add(restart);
    const int first = Start("S");
    // The first run is already gone when Start returns: it was stopped from inside its own choices
    // node.
    EXPECT_FALSE(mExecutor.FindInstance(first));
    ASSERT_NE(restart->mRestarted, -1);
    // Brings the new run to its choices node, where it files its own C1 and C4.
    mExecutor.Update();
    const Ptr<DlgInstance> again = mExecutor.FindInstance(restart->mRestarted);
    ASSERT_TRUE(again);
    EXPECT_THAT(Waiting(again), ElementsAre("C1", "C4"));
    EXPECT_THAT(mAvailable, ElementsAre(first, restart->mRestarted));
    // Its choice is taken as any other.
    DlgConditionInstanceInput::SetInputValue(Waiting(again, "C4")->GetInputID(), true);
    Frame();
    EXPECT_EQ(Count("L4"), 1);
    EXPECT_TRUE(Waiting(again).empty());
}

TEST_F(DlgChoicesRunTest, AnInvisiblePreChoiceIsSkipped)
{
    // Changed before the start, using the rule that already hides C2. PR drops out below, while
    // the choice and the post-choice still run in order.
    D().FindChildByID(Id("PRE"))->mVisCond.GetRule()->mName = "hidden";
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    DlgConditionInstanceInput::SetInputValue(Waiting(instance, "C4")->GetInputID(), true);
    NodeNameVisitor::Seen().clear();
    Frame();
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("L4", "PO"));
}

TEST_F(DlgChoicesRunTest, AnUnknownInputIdSelectsNothing)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    // No condition is registered under this id, so the frame finds no choice to take and leaves
    // both on offer.
    DlgConditionInstanceInput::SetInputValue(987654, true);
    NodeNameVisitor::Seen().clear();
    Frame();
    EXPECT_TRUE(NodeNameVisitor::Seen().empty());
    EXPECT_THAT(Waiting(instance), ElementsAre("C1", "C4"));
}

TEST_F(DlgChoicesRunTest, AChoiceTakenInTheFrameALaterChoicesNodePreviewsKeepsItsJump)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    DlgConditionInstanceInput::SetInputValue(Waiting(instance, "C1")->GetInputID(), true);
    // The wait ends in the same frame: the run reaches CH2, whose previews
    // run on the queue holding the taken choice's jump.
    DlgConditionInstanceInput::SetInputValue(WaitInput(instance), true);
    NodeNameVisitor::Seen().clear();
    Frame();
    // C1's jump is queued first, but the run still leaves W, previews C5 at CH2 and settles on H
    // before the jump is followed. If the previews lost the queued jump, the list would end at H.
    // L5 is absent because a preview is not reported as a node that ran.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("CH2", "H", "PR", "L1", "PO"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0) << "the jump left H: the run ended after the post-choice";
}

TEST_F(DlgChoicesRunTest, AChoiceWhoseNodeIsGoneIsWithdrawnNeverFollowed)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    const Ptr<DlgChoiceInstance> c1 = Waiting(instance, "C1");
    DlgConditionInstanceInput::SetInputValue(c1->GetInputID(), true);
    // Alters the filed choice rather than the graph: its target was there when it was filed and is
    // unknown when it is taken.
    c1->mNodeID = Id("gone");
    NodeNameVisitor::Seen().clear();
    Frame();
    EXPECT_TRUE(NodeNameVisitor::Seen().empty());
    // C4 goes as well, although nothing is wrong with it: the whole offer is withdrawn together.
    EXPECT_TRUE(Waiting(instance).empty());
}

TEST_F(DlgChoicesRunTest, RunningANodeTwiceLeavesOneSetOfEntries)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    // A second instance of CH is run by hand in the same run, so it files into a register that
    // already holds C1 and C4.
    const Ptr<DlgNodeInstance> again = mpChoices->CreateInstance(Ptr<DlgContext>(instance.get()), Handle<Dlg>());
    EXPECT_EQ(again->Update(), DlgNodeInstance::eCompleted);
    EXPECT_THAT(Waiting(instance), ElementsAre("C1", "C4"));
    // The entries are replaced, but the callbacks are told each time: once at the start and once
    // here.
    EXPECT_EQ(mAvailable.size(), 2u);
}

TEST_F(DlgChoicesRunTest, CancellingEmptiesBothRegistersAndTellsTheCallbacksEvenWithoutChoices)
{
    // This context has not been run, so it has no choices to cancel, and its id is announced all
    // the same.
    Ptr<DlgContext> bare = NewRun();
    DlgChoiceRegister::CancelAllChoices(bare.get());
    EXPECT_THAT(mChanged, ElementsAre(bare->miUniqueID));
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    DlgChoiceRegister::CancelAllChoices(instance.get());
    EXPECT_TRUE(Waiting(instance).empty());
    EXPECT_THAT(mChanged, ElementsAre(bare->miUniqueID, id));
    PropertySet* state = instance->GetRuntimeStateProps();
    // Cancelling empties the register and leaves its key in the set; the key goes when the dialog
    // ends, as the next test checks.
    EXPECT_TRUE(state->ExistKey(DlgChoiceRegister::kActive, false)) << "the registers stay";
}

TEST_F(DlgChoicesRunTest, AFinishedOrStoppedDialogLeavesNoRegisterKey)
{
    // The first pass ends the dialog by taking C4, the second by stopping it, and both must clean
    // up alike.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        // The context shares the runtime state with the running instance, so holding it here lets
        // the set be read after the run has ended.
        Ptr<DlgContext> run = NewRun();
        const int id = mExecutor.RunDlg(run, Id("S"), false);
        mExecutor.Update();
        ASSERT_TRUE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kActive, false));
        if (stop) {
            mExecutor.StopInstance(id, true, true);
        } else {
            const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
            DlgConditionInstanceInput::SetInputValue(Waiting(instance, "C4")->GetInputID(), true);
            Frame();
            ASSERT_EQ(mExecutor.GetRunningCount(), 0);
        }
        EXPECT_FALSE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kActive, false));
        EXPECT_FALSE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kPending, false));
    }
    // An executor destroyed mid-run lets go of the choices too (the leak
    // check at exit sees the rest).
    {
        // Destroyed at the end of this block with its run still waiting on the choices.
        DlgExecutor executor;
        executor.SetModeBits(3);
        executor.RunDlg(NewRun(), Id("S"), true);
    }
}

TEST_F(DlgChoicesRunTest, EvaluationsFileNothing)
{
    Start("S", DlgContext::eCountingEvaluation);
    Start("S", DlgContext::eEvaluation);
    EXPECT_TRUE(mAvailable.empty());
    // The 1 comes from the counting evaluation; the plain one adds nothing. Neither files or
    // announces a choice.
    EXPECT_EQ(Count("CH"), 1);
}

// The localization of lines: "line <id>".
class LineTexts : public DlgLocalizationSeam {
public:
    LineTexts() : mInstalled(this) {}
    String LanguageResProxyGetText(uint32_t id, const Handle<Dlg>&) override
    {
        // The text carries the id, so a test can tell which line was asked for.
        return String("line ") + std::to_string(id).c_str();
    }
    ScopedSeam<DlgLocalizationSeam> mInstalled;
};

TEST_F(DlgChoicesRunTest, TheFirstLineTextIsTheFirstLineOfTheFirstExchangeAhead)
{
    // C1 -> EX (lines 42, 43) -> L1; C4 -> EXN (a note only) -> L4.
    auto& exchange = Node<DlgNodeExchange>("EX", "C1", true);
    // Two lines, so that a lookup taking the last one would give 43 and fail. Each entry refers to
    // its line by the line's unique id, not by the text id.
    for (uint32_t text : {42u, 43u}) {
        DlgLine& line = exchange.GetLines()->AddLine();
        line.mLangResProxy = LanguageResProxy(text);
        DlgNodeExchange::Entry entry;
        entry.mType = DlgNodeExchange::Entry::eLine;
        entry.mID = line.miUniqueID;
        exchange.mEntries.Add(entry);
    }
    // The exchange leads on to L1 because a choice is filed only if it reaches an acting node.
    exchange.mNext = DlgNodeLink(Id("L1"), DlgNodeLink::eUnspecified);
    D().FindChildByID(Id("C1"))->mLink = DlgNodeLink(Id("EX"), DlgNodeLink::eUnspecified);
    // An exchange whose single entry is a note: the choice is still offered, but there is no line
    // to take a text from.
    auto& noLines = Node<DlgNodeExchange>("EXN", "C4", true);
    DlgNodeExchange::Entry note;
    note.mType = DlgNodeExchange::Entry::eNote;
    note.mID = 1;
    noLines.mEntries.Add(note);
    noLines.mNext = DlgNodeLink(Id("L4"), DlgNodeLink::eUnspecified);
    D().FindChildByID(Id("C4"))->mLink = DlgNodeLink(Id("EXN"), DlgNodeLink::eUnspecified);
    // The graph was changed after SetUp finished it, so it is finished again before the run.
    Done();

    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    const Ptr<DlgChoiceInstance> c1 = Waiting(instance, "C1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->GetFirstLineText(), "") << "the stand-in has no text";
    // Installed from here to the end of the test. The same choice now gives another answer, so its
    // text is looked up when asked for and not kept from the time of filing.
    LineTexts texts;
    EXPECT_EQ(c1->GetFirstLineText(), "line 42");
    EXPECT_EQ(Waiting(instance, "C4")->GetFirstLineText(), "") << "an exchange without a line";
}

TEST_F(DlgChoicesRunTest, ACancelChoicesNodeWithdrawsWhatIsWaiting)
{
    // Puts CC between CH and W, so the choices are filed and withdrawn before the run first comes
    // to rest.
    Node<DlgNodeCancelChoices>("CC", "CH").mNext = DlgNodeLink(Id("W"), DlgNodeLink::eUnspecified);
    Done();
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CH", "CC", "W"));
    EXPECT_TRUE(Waiting(instance).empty());
    // Both callbacks hear of it once: the offer is announced before it is cancelled.
    EXPECT_THAT(mAvailable, ElementsAre(id));
    EXPECT_THAT(mChanged, ElementsAre(id));
}

// F: S -> CND -> AFTER -> X. Cases of CND, in order: K1 (hidden) -> B1;
// K2 (dies off) -> W2 (waits on its input) -> B2 -> CHN (choice CN -> BN)
// -> WN (waits on its input); K3 -> B3.
class DlgConditionalRunTest : public DlgKindsRunTest {
public:
    void SetUp() override
    {
        DlgKindsRunTest::SetUp();
        mRules.mHolds["hidden"] = false;
        Chain("F", "S");
        Node<DlgNodeStart>("S", "FC", true);
        mpConditional = &Node<DlgNodeConditional>("CND", "S");
        Node<DlgNodeLogic>("AFTER", "CND");
        Node<DlgNodeExit>("X", "AFTER");
        Build().Head<DlgConditionalCase>(mpConditional->mCases, "K1", "B1").mVisCond.GetRule()->mName = "hidden";
        Node<DlgNodeLogic>("B1", "K1", true);
        // Dying off is what makes K2 the first choice of one run and K3 that of the next.
        Build().Head<DlgConditionalCase>(mpConditional->mCases, "K2", "W2").mVisCond.mbDiesOff = true;
        Node<DlgNodeWait>("W2", "K2", true).AddCondition(NewCondition<DlgConditionInput>());
        Node<DlgNodeLogic>("B2", "W2");
        auto& choices = Node<DlgNodeChoices>("CHN", "B2");
        Node<DlgNodeWait>("WN", "CHN").AddCondition(NewCondition<DlgConditionInput>());
        Build().Head<DlgChoice>(choices.mChoices, "CN", "BN").AddCondition(NewCondition<DlgConditionInput>());
        Node<DlgNodeLogic>("BN", "CN", true);
        Build().Head<DlgConditionalCase>(mpConditional->mCases, "K3", "B3");
        Node<DlgNodeLogic>("B3", "K3", true);
        Done();
    }
    // Ends the wait the run's innermost instance is on.
    void EndWait(const Ptr<DlgInstance>& instance)
    {
        // The wait is inside the case's nested run; the outer instance is still on CND, so the
        // innermost one is asked.
        auto* wait =
            dynamic_cast<DlgNodeInstanceWait*>(instance->GetInnermostInstance()->GetCurrentNodeInstance().get());
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_NE(wait, nullptr);
        int id = -1;
        wait->GetInputInstance(id);
        DlgConditionInstanceInput::SetInputValue(id, true);
    }

    RuleAnswers mRules;
    DlgNodeConditional* mpConditional = nullptr;
};

TEST_F(DlgConditionalRunTest, TheFirstVisibleCaseRunsNestedAndKeepsControlUntilItEnds)
{
    const int id = Start("S");
    const Ptr<DlgInstance> instance = mExecutor.FindInstance(id);
    // K1 fails its rule, so K2 is the first visible case and its chain stops at W2.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CND", "W2"));
    mExecutor.Update();
    EXPECT_EQ(instance->GetCurrentNodeInstance()->GetState(), DlgNodeInstance::eKeepsControl);
    DlgObjID active;
    // The answer is worked out afresh from what is visible now, so it can differ from the case
    // that is running.
    EXPECT_TRUE(instance->GetCurrentNodeInstance()->GetActiveChildID(active));
    EXPECT_EQ(active, Id("K3")) << "K2 has died off: K3 would be taken now";
    EndWait(instance);
    mExecutor.Update();
    // One update carries the nested run from W2 past the choices node to its next wait.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CND", "W2", "B2", "CHN", "WN"));
    Choices waiting;
    instance->CollectChoices(waiting);
    EXPECT_EQ(waiting.GetSize(), 1) << "filed inside the nested run, in the run's register";
    EndWait(instance);
    mExecutor.Update();
    // When WN ends, the nested chain has nothing left, control returns to CND, and the outer flow
    // reaches X within the same update.
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CND", "W2", "B2", "CHN", "WN", "AFTER", "X"));
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
}

TEST_F(DlgConditionalRunTest, ADyingCaseIsTakenOnceAcrossRuns)
{
    Start("S");
    // Ends the first run while it waits on W2. K2 stays died off, so the mark is made when the
    // case is taken and not when its chain is finished.
    mExecutor.Clear();
    NodeNameVisitor::Seen().clear();
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CND", "B3", "AFTER", "X"));
    Start("S", DlgContext::eEvaluation);
    // Two live runs make 2; the evaluation in between adds nothing.
    EXPECT_EQ(Count("CND"), 2);
}

// What runs leave in the state set (execution counts, the dies-off state of
// nodes and children) is forgotten by ClearRuntimeState: a node or case
// that plays once plays again. A node or child forgets only its own.
TEST_F(DlgConditionalRunTest, ClearingTheRuntimeStateLetsWhatPlaysOncePlayAgain)
{
    // Gives the graph a second thing that plays once, a node beside the case K2, so that clearing
    // one can be told from clearing the other.
    D().FindByID(Id("AFTER"))->mVisCond.mbDiesOff = true;
    struct Case {
        const char* name;
        std::function<void(Dlg&, PropertySet*)> clear;
        std::vector<std::string> third; // the third run's nodes
        int countAfterClear;            // of CND
    };
    // After two runs both K2 and AFTER have died off. Clearing the dialog or K2 brings back W2;
    // clearing AFTER leaves K2 hidden, so B3 runs and AFTER follows; clearing nothing gives B3 and
    // then X. The count of CND falls to 0 for the whole dialog alone.
    const Case cases[] = {
        {"the dialog", [](Dlg& dlg, PropertySet* set) { dlg.ClearRuntimeState(set); }, {"S", "CND", "W2"}, 0},
        {"the dying node",
         [](Dlg& dlg, PropertySet* set) { dlg.FindByID(Id("AFTER"))->ClearRuntimeState(set); },
         {"S", "CND", "B3", "AFTER", "X"},
         2},
        {"the dying case",
         [](Dlg& dlg, PropertySet* set) { dlg.FindChildByID(Id("K2"))->ClearRuntimeState(set); },
         {"S", "CND", "W2"},
         2},
        {"no set", [](Dlg& dlg, PropertySet*) { dlg.ClearRuntimeState(nullptr); }, {"S", "CND", "B3", "X"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty state set, so no count or dies-off flag carries over, and
        // the run-time flag is set again after the clearing.
        mState.Clear();
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
        // K2 dies off in the first run, AFTER in the second.
        for (const auto& expected :
             {std::vector<std::string>{"S", "CND", "W2"}, std::vector<std::string>{"S", "CND", "B3", "AFTER", "X"}}) {
            NodeNameVisitor::Seen().clear();
            Start("S");
            // Ends a run that may still be waiting on W2, so the next start is alone in the
            // executor.
            mExecutor.Clear();
            EXPECT_EQ(NodeNameVisitor::Seen(), expected);
        }
        EXPECT_EQ(Count("CND"), 2);
        c.clear(D(), &mState);
        EXPECT_EQ(Count("CND"), c.countAfterClear);
        NodeNameVisitor::Seen().clear();
        Start("S");
        mExecutor.Clear();
        EXPECT_EQ(NodeNameVisitor::Seen(), c.third);
    }
}

TEST_F(DlgConditionalRunTest, WithoutAVisibleCaseTheFlowGoesOnInTheSameUpdate)
{
    // K1 is hidden since SetUp; with K2 and K3 under the same rule no case is left, and CND passes
    // straight on to AFTER.
    D().FindChildByID(Id("K2"))->mVisCond.GetRule()->mName = "hidden";
    D().FindChildByID(Id("K3"))->mVisCond.GetRule()->mName = "hidden";
    Start("S");
    EXPECT_THAT(NodeNameVisitor::Seen(), ElementsAre("S", "CND", "AFTER", "X"));
}

TEST_F(DlgConditionalRunTest, StoppingARunWithChoicesWaitingInANestedRunLeavesNoRegister)
{
    Ptr<DlgContext> run = NewRun();
    const int id = mExecutor.RunDlg(run, Id("S"), false);
    mExecutor.Update();
    // Moves the nested run past W2, so that CHN files its choice from inside the case.
    EndWait(mExecutor.FindInstance(id));
    mExecutor.Update();
    ASSERT_TRUE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kActive, false));
    // The outer run is stopped by its id, and the register filled by the nested run must go with
    // it, because both use the same runtime state.
    mExecutor.StopInstance(id, true, false);
    EXPECT_FALSE(run->GetRuntimeStateProps()->ExistKey(DlgChoiceRegister::kActive, false));
}

} // namespace
} // namespace dlg_test
