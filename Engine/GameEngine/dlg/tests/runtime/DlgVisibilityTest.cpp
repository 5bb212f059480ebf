/*
 * Checks how script, rule and dies-off conditions decide whether a dialog run begins a node or
 * passes over it to the next. Most tests put conditions on nodes of the chain A to D, run it
 * through Begun and compare the names of the nodes that began. The others ask a
 * DlgVisibilityConditionsOwnerInstance directly. That a node has died off is stored as a bool key
 * in the run's property set, so runs on the same set affect one another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dlg/runtime/DlgVisibilityConditionsOwnerInstance.h"
#include "dlg/tests/DlgRuleAnswers.h"
#include "dlg/tests/runtime/DlgTestKind.h"
#include "script/ScriptManager.h"
#include "shell/GameEngine.h"

namespace dlg_test {
namespace {

using testing::ElementsAre;

// The test chain A -> B -> C -> D under a live script state.
class DlgVisibilityTest : public DlgRunTest {
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mpEngine = std::make_unique<GameEngine>();
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        mpEngine->mhPrefs = prefs->GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        // Drops what starting up has captured, so a test begins with no messages.
        mCapture.Clear();
    }
    void TearDown() override
    {
        // The base clears the executor first, so its runs go while the script state and the engine
        // still exist; the engine goes last, after the pending property callbacks.
        DlgRunTest::TearDown();
        ScriptManager::Shutdown();
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
    }

    // The name must be a node of the chain, as the result of the search is used without a check.
    DlgVisibilityConditions& Conditions(const char* node) { return mDlg.FindByID(Id(node))->mVisCond; }

    // The nodes that began in one live run from A on the set.
    std::vector<std::string> Begun(PropertySet& state, int mode = DlgContext::eLiveRun)
    {
        // The log is static, so without this a second call in one test would list the first run's
        // nodes again.
        Log().clear();
        Ptr<DlgContext> run(new DlgContext(mHandle, mode, &mIds, Ptr<PropertySet>(&state)));
        mExecutor.RunDlg(run, Id("A"), false);
        // One update is enough for nodes that complete; a node set to "hold" keeps control and
        // those after it do not show up.
        mExecutor.Update();
        std::vector<std::string> begun;
        // "begin " is six characters long, so "begin B" gives "B".
        for (const std::string& line : Log())
            if (line.rfind("begin ", 0) == 0)
                begun.push_back(line.substr(6));
        return begun;
    }

    std::unique_ptr<GameEngine> mpEngine;
};

TEST_F(DlgVisibilityTest, ScriptConditionsHideOnFalseOrNilInAnyCaseAndOnNothingElse)
{
    struct Case {
        const char* script;
        bool visible;
    };
    // A false or nil result hides, also as a string in any case, while 0 and '' do not. "true,
    // false" hides, so the first value alone does not decide. Text that fails to compile or to run
    // leaves the node visible, as does blank text.
    const Case cases[] = {
        {"false", false},
        {"nil", false},
        {"return nil", false},
        {"'FaLsE'", false},
        {"'NIL'", false},
        {"true, false", false},
        {"  \t1 == 2\r\n", false},
        {"local x = false return x", false},
        {"true", true},
        {"0", true},
        {"''", true},
        {"'no'", true},
        {"", true},
        {"   \n", true},
        {"1 +", true},
        {"return )", true},
        {"error('boom')", true},
        {"nil + 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DlgVisibilityConditions conditions;
        conditions.mScriptVisCond = c.script;
        DlgVisibilityConditionsOwnerInstance part(&conditions);
        DlgContext context;
        EXPECT_EQ(part.Evaluate(nullptr, context), c.visible);
    }
}

TEST_F(DlgVisibilityTest, ABareExpressionBecomesAReturnStatementAndOneWithReturnRunsAsWritten)
{
    using Part = DlgVisibilityConditionsOwnerInstance;
    // Blanks at both ends go, then "return " is put in front and a newline behind.
    EXPECT_EQ(Part::PrepareScriptCondition(" \tx == 1 \n"), "return x == 1\n");
    // Here "return " stands in the middle, which is enough for the text to be trimmed and nothing
    // else.
    EXPECT_EQ(Part::PrepareScriptCondition("  if a then return b end  "), "if a then return b end");
    // Only "return " with its space counts, in that case.
    EXPECT_EQ(Part::PrepareScriptCondition("returned"), "return returned\n");
    EXPECT_EQ(Part::PrepareScriptCondition("RETURN x"), "return RETURN x\n");
    // Blank text gives an empty string rather than a bare return.
    EXPECT_EQ(Part::PrepareScriptCondition(" \r\n"), "");
}

TEST_F(DlgVisibilityTest, ALuaErrorInAConditionNeverEndsTheDialogStep)
{
    Conditions("B").mScriptVisCond = "error('broken condition')";
    // C shows that conditions still work after B's error, and D that the run goes on past a hidden
    // node.
    Conditions("C").mScriptVisCond = "false";
    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "D"));
}

TEST_F(DlgVisibilityTest, AScriptConditionRunsOnceAsItsNodeBegins)
{
    ASSERT_EQ(ScriptManager::ExecuteCommand("asked = 0\n").GetSize(), 0);
    // The text contains "return ", so it runs as written: a call that adds one to the Lua global.
    Conditions("B").mScriptVisCond = "(function() asked = asked + 1 return true end)()";
    // B keeps control over the later updates, so a condition tested at every step would push asked
    // past 1.
    Behaviour()["B"] = "hold";
    Begun(mState);
    mExecutor.Update();
    mExecutor.Update();
    const DCArray<String> asked = ScriptManager::ExecuteCommand("return asked");
    ASSERT_EQ(asked.GetSize(), 1);
    EXPECT_EQ(asked[0], "1");
}

TEST_F(DlgVisibilityTest, ARuleHidesTheNodeThroughTheGameServices)
{
    RuleAnswers rules;
    rules.mHolds["closed"] = false;
    Conditions("C").GetRule()->mName = "closed";
    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "D"));
    // The same conditions are asked anew in the next run, so the changed answer brings C back.
    rules.mHolds["closed"] = true;
    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "C", "D"));
}

TEST_F(DlgVisibilityTest, ADyingNodeIsHiddenAfterItsFirstLiveRunAlsoAfterASaveAndLoad)
{
    Conditions("B").mbDiesOff = true;
    const Symbol key = Symbol("Bvis died off");

    // A set of its own, so the evaluations cannot touch the key that the live runs on mState are
    // checked for.
    PropertySet evaluated;
    evaluated.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    EXPECT_THAT(Begun(evaluated, DlgContext::eEvaluation), ElementsAre("A", "B", "C", "D"));
    // B also has to begin here, which shows that the plain evaluation before did not make it die
    // off.
    EXPECT_THAT(Begun(evaluated, DlgContext::eCountingEvaluation), ElementsAre("A", "B", "C", "D"));
    EXPECT_FALSE(evaluated.ExistKey(key, true)) << "an evaluation leaves no key";

    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "C", "D"));
    // The first live run began B and left true under its key; the next run on this set skips B.
    const bool* stored = mState.GetKeyValuePtr<bool>(key, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(*stored);
    EXPECT_THAT(Begun(mState), ElementsAre("A", "C", "D"));

    // Writing and reading the set carries the key over, so B stays hidden without any instance
    // that remembers it.
    PropertySet loaded;
    ASSERT_EQ(Read(loaded, Write(mState)), eMetaOp_Succeed);
    loaded.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    EXPECT_THAT(Begun(loaded), ElementsAre("A", "C", "D"));
}

TEST_F(DlgVisibilityTest, ADiedOffKeyOfAnotherTypeReadsAsNotDiedOff)
{
    Conditions("B").mbDiesOff = true;
    // A lookup for a bool does not accept the string, so B counts as not yet died off and begins
    // once more.
    mState.SetKeyValue(Symbol("Bvis died off"), String("yes"), true);
    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "C", "D"));
    EXPECT_THAT(Begun(mState), ElementsAre("A", "C", "D")) << "the run wrote a bool over it";
}

TEST_F(DlgVisibilityTest, ANodeSkippedAsHiddenDoesNotDieOff)
{
    RuleAnswers rules;
    rules.mHolds["closed"] = false;
    Conditions("B").mbDiesOff = true;
    Conditions("B").GetRule()->mName = "closed";
    EXPECT_THAT(Begun(mState), ElementsAre("A", "C", "D"));
    // B was hidden by its rule and never ran, so it still has its one showing, which the next run
    // gives it.
    EXPECT_FALSE(mState.ExistKey(Symbol("Bvis died off"), true));
    rules.mHolds["closed"] = true;
    EXPECT_THAT(Begun(mState), ElementsAre("A", "B", "C", "D"));
}

TEST_F(DlgVisibilityTest, ConditionsWithoutAnyTestOrGoneAreVisible)
{
    DlgContext context;
    // Held by a raw pointer because the test deletes it below while part is still in use.
    auto* conditions = new DlgVisibilityConditions;
    DlgVisibilityConditionsOwnerInstance part(conditions);
    EXPECT_TRUE(part.Evaluate(nullptr, context));
    conditions->mbDiesOff = true;
    // With no node there is no key to write, so the instance itself has to remember.
    part.MarkExecuted(nullptr, context);
    EXPECT_TRUE(part.IsDiedOff()) << "kept in the instance without a key";
    EXPECT_FALSE(part.Evaluate(nullptr, context));
    delete conditions;
    // Part is still marked as died off, yet with the conditions gone there is nothing left to hide
    // the node.
    EXPECT_TRUE(part.Evaluate(nullptr, context));
}

} // namespace
} // namespace dlg_test
