/*
 * Runs the base fixture's test chain under a live Lua state and checks which callbacks are called,
 * with which arguments and in what order. A test registers callbacks, starts a run at node A and
 * calls Update, then compares the script's `log` table or the captured console lines with what it
 * expects. The registries are reached through static functions, so teardown has to empty them
 * between tests. The first fixture drives mExecutor directly; the second builds on it and drives
 * the DlgManager singleton.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/tests/runtime/DlgTestKind.h"
#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "script/tests/ScriptChunks.h"
#include "shell/GameEngine.h"

namespace {

using dlg_test::Behaviour;
using dlg_test::Id;

// The test chain under a live script state whose global `Note` appends its
// arguments, joined by "|", to the global `log`.
class DlgNodeCallbacksTest : public dlg_test::DlgRunTest {
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mpEngine = std::make_unique<GameEngine>();
        auto* prefs = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        mpEngine->mObjCache.AddObject<PropertySet>("prefs.prop", prefs);
        mpEngine->mhPrefs = prefs->GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        // An empty result means the chunk ran without an error. In `Note`, select('#', ...) counts
        // nil arguments too, and tostring turns nil and booleans into text, which table.concat
        // would refuse.
        ASSERT_EQ(Run("log = {}\n"
                      "function Note(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                      "  log[#log + 1] = table.concat(parts, '|')\n"
                      "end"),
                  "");
        mCapture.Clear();
    }

    // Callback names are cleared first so that none reaches the next test. The engine goes last,
    // after the script state and the pending property set callbacks.
    void TearDown() override
    {
        DlgExecutor::ClearNodeCallbacks();
        DlgRunTest::TearDown();
        ScriptManager::Shutdown();
        PropertySet::UpdateAllPendingCallbacks();
        mpEngine.reset();
    }

    // The quote and the line break must reach the script unchanged; pasted unescaped into a quoted
    // Lua string, they would break the call.
    const char* DlgName() const override { return "hall \"x\"\n.dlog"; }

    static std::string Run(const std::string& chunk) { return script_test::RunChunk(chunk); }
    static std::vector<std::string> ScriptLog() { return script_test::GlobalStrings("log"); }

    // What a callback named `what` notes for the node with that count.
    static std::string Call(const std::string& what, const char* node, int instance, int count)
    {
        // The order is dialog name, node id, instance id, execution count: Call("end", "A", 7, 1)
        // ends in "|7|1".
        return what + "|hall \"x\"\n.dlog|dlg_id: " + std::to_string(Id(node).GetID()) + "|" +
               std::to_string(instance) + "|" + std::to_string(count);
    }

    std::unique_ptr<GameEngine> mpEngine;
};

TEST_F(DlgNodeCallbacksTest, BeginAndEndCallbacksGetTheirArgumentsInChainOrder)
{
    ASSERT_EQ(Run("function TextBegins(...) Note('text', ...) end\n"
                  "function AnyBegins(...) Note('any', ...) end\n"
                  "_G['odd\"name\\n'] = function(...) Note('end', ...) end"),
              "");
    // A type holds one name, so TextBegins replaces this one. Were Missing still called, its
    // report would fail the Texts check at the end.
    DlgExecutor::SetCallbackNodeBegin(DlgNodeText::kType, String("Missing"));
    DlgExecutor::SetCallbackNodeBegin(DlgNodeText::kType, String("TextBegins"));
    DlgExecutor::SetCallbackNodeBegin(DlgExecutor::kAllNodeTypes, String("AnyBegins"));
    // No such function is defined, so a call for a node of another type would also leave a console
    // line.
    DlgExecutor::SetCallbackNodeBegin(DlgNodeChoices::kType, String("NeverCalled"));
    DlgExecutor::SetCallbackNodeEnd(DlgExecutor::kAllNodeTypes, String("odd\"name\n"));
    // C begins but does not end, which is why the expected log stops after its two begin calls.
    Behaviour()["C"] = "hold";
    const int id = mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    // For each node the callback of its own type runs before the one for all types. The count is 0
    // at the begin and 1 at the end, so the execution is counted between the two.
    EXPECT_THAT(ScriptLog(),
                testing::ElementsAre(Call("text", "A", id, 0), Call("any", "A", id, 0), Call("end", "A", id, 1),
                                     Call("text", "B", id, 0), Call("any", "B", id, 0), Call("end", "B", id, 1),
                                     Call("text", "C", id, 0), Call("any", "C", id, 0)));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DlgNodeCallbacksTest, EvaluationsCallNothing)
{
    ASSERT_EQ(Run("function AnyBegins(...) Note('any', ...) end"), "");
    DlgExecutor::SetCallbackNodeBegin(DlgExecutor::kAllNodeTypes, String("AnyBegins"));
    DlgExecutor::SetCallbackNodeEnd(DlgExecutor::kAllNodeTypes, String("AnyBegins"));
    mExecutor.RunDlg(NewRun(DlgContext::eEvaluation), Id("A"), false);
    mExecutor.RunDlg(NewRun(DlgContext::eCountingEvaluation), Id("A"), false);
    mExecutor.Update();
    EXPECT_TRUE(ScriptLog().empty());
    EXPECT_EQ(mExecutor.GetRunningCount(), 0);
}

TEST_F(DlgNodeCallbacksTest, AMissingOrFailingFunctionIsReportedAndTheRunGoesOn)
{
    ASSERT_EQ(Run("function Fails() error('broken') end"), "");
    DlgExecutor::SetCallbackNodeBegin(DlgNodeText::kType, String("Missing"));
    DlgExecutor::SetCallbackNodeEnd(DlgNodeText::kType, String("Fails"));
    Behaviour()["B"] = "hold";
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    const std::vector<velmora_test::ConsoleLine> lines = mCapture.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].channel, "ScriptError");
    EXPECT_EQ(lines[0].text, "Function \"Missing\" does not exist.");
    // Text nodes A and B both begin: the missing name has its line once.
    EXPECT_THAT(Texts(), testing::Contains("Function \"Missing\" does not exist.").Times(1));
    // Lua puts the chunk position before an error text, so only a part is compared.
    EXPECT_THAT(Texts(), testing::Contains(testing::HasSubstr("broken")));
    EXPECT_THAT(dlg_test::Log(), testing::ElementsAre("begin A", "end A", "begin B"));
}

TEST_F(DlgNodeCallbacksTest, AMissingFunctionIsReportedOncePerNameWhateverTheNodesAndRuns)
{
    const auto reports = [this] {
        int count = 0;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            count += line.text == "Function \"Missing\" does not exist." ? 1 : 0;
        return count;
    };
    // Both registries hold the same name, and the reports are counted per name, not per registry,
    // node or run.
    DlgExecutor::SetCallbackNodeBegin(DlgExecutor::kAllNodeTypes, String("Missing"));
    DlgExecutor::SetCallbackNodeEnd(DlgExecutor::kAllNodeTypes, String("Missing"));
    for (int run = 0; run < 3; ++run) {
        mExecutor.RunDlg(NewRun(), Id("A"), false);
        mExecutor.Update();
    }
    EXPECT_EQ(reports(), 1);
    EXPECT_TRUE(ScriptLog().empty());

    // Named again by the script: one more line.
    DlgExecutor::SetCallbackNodeBegin(DlgExecutor::kAllNodeTypes, String("Missing"));
    // Both registries still hold the name in this run, yet the total grows by one only, from 1 to
    // 2.
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_EQ(reports(), 2);

    // Defined at last, it runs at each node; gone again, it is reported again.
    ASSERT_EQ(Run("function Missing(...) Note('late', ...) end"), "");
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_FALSE(ScriptLog().empty());
    // The successful calls have made the name reportable again, with no new Set call: the total
    // goes from 2 to 3.
    ASSERT_EQ(Run("Missing = nil"), "");
    mExecutor.RunDlg(NewRun(), Id("A"), false);
    mExecutor.Update();
    EXPECT_EQ(reports(), 3);
}

TEST_F(DlgNodeCallbacksTest, ClearingEmptiesBothRegistries)
{
    DlgExecutor::SetCallbackNodeBegin(1, String("a"));
    DlgExecutor::SetCallbackNodeEnd(2, String("b"));
    EXPECT_EQ(DlgExecutor::GetNodeBeginCallbacks().size(), 1u);
    DlgExecutor::ClearNodeCallbacks();
    EXPECT_TRUE(DlgExecutor::GetNodeBeginCallbacks().empty());
    EXPECT_TRUE(DlgExecutor::GetNodeEndCallbacks().empty());
}

// The manager running the chain under the script state.
class DlgManagerEndTest : public DlgNodeCallbacksTest {
protected:
    void SetUp() override
    {
        DlgNodeCallbacksTest::SetUp();
        DlgEnable20System(true);
        DlgManager::Initialize();
        ASSERT_NE(DlgManager::Get(), nullptr);
        dlg_test::Runner() = DlgManager::Get();
        mCapture.Clear();
    }
    // Undoes SetUp in reverse: the manager shuts down while the script state still exists, and the
    // forced switch is dropped after it.
    void TearDown() override
    {
        DlgManager::Shutdown();
        DlgForgetSystem20Enabled();
        DlgNodeCallbacksTest::TearDown();
    }

    // Notes "begin <id>" or "end <id>" in the script log.
    struct NoteId : FunctionBase {
        explicit NoteId(const char* what) : mWhat(what) {}
        bool IsEqual(const FunctionBase* other) const override { return other == this; }
        // The value points to the int id of the run. With "begin" and id 7 the chunk is
        // Note('begin', 7), logged as "begin|7". The word goes in unescaped, so it must hold no
        // single quote.
        void Call(void* value, MetaClassDescription*) override
        {
            Run("Note('" + std::string(mWhat) + "', " + std::to_string(*static_cast<int*>(value)) + ")");
        }
        // Not copied, so the text must outlive this object; the tests pass string literals.
        const char* mWhat;
    };
};

TEST_F(DlgManagerEndTest, APlayedRunEndsWithItsCallbacksAndPostExitCallsInOrder)
{
    DlgManager& manager = *DlgManager::Get();
    DlgManager::GetDialogBeginCallbacks().Add(new NoteId("begin"));
    DlgManager::GetDialogEndCallbacks().Add(new NoteId("end"));
    Ptr<DlgContext> run = NewRun();
    run->AddPostExitScriptCall(String("Note('first')"));
    run->AddPostExitScriptCall(String(""));
    run->AddPostExitScriptCall(String("Note('second')"));
    const int id = manager.RunDlg(run, Id("A"), false);
    manager.Update();
    // Dialog end callbacks come before the post-exit calls, which run in the order they were
    // added; the empty one leaves no entry.
    EXPECT_THAT(ScriptLog(),
                testing::ElementsAre("begin|" + std::to_string(id), "end|" + std::to_string(id), "first", "second"));
    EXPECT_EQ(manager.GetRunningCount(), 0);
}

TEST_F(DlgManagerEndTest, AnEvaluationRunsNoPostExitCallAndTellsNoOne)
{
    DlgManager& manager = *DlgManager::Get();
    DlgManager::GetDialogBeginCallbacks().Add(new NoteId("begin"));
    DlgManager::GetDialogEndCallbacks().Add(new NoteId("end"));
    Ptr<DlgContext> run = NewRun(DlgContext::eEvaluation);
    run->AddPostExitScriptCall(String("Note('first')"));
    manager.RunDlg(run, Id("A"), false);
    manager.Update();
    EXPECT_TRUE(ScriptLog().empty());
    EXPECT_EQ(manager.GetRunningCount(), 0);
}

TEST_F(DlgManagerEndTest, PostExitCallsOfAnotherTypeAreSkippedWithAWarning)
{
    DlgManager& manager = *DlgManager::Get();
    Ptr<DlgContext> run = NewRun();
    // One text is stored where a list is expected. It would be a valid chunk, but the type
    // mismatch makes the manager warn and run nothing.
    run->GetRuntimeStateProps()->SetKeyValue(Symbol("post_exit_script_calls"), String("Note('x')"), true);
    const int id = manager.RunDlg(run, Id("A"), false);
    manager.Update();
    EXPECT_TRUE(ScriptLog().empty());
    EXPECT_THAT(Texts(), testing::ElementsAre("Warning, dialog " + std::to_string(id) +
                                              ": \"post_exit_script_calls\" is not a list of texts; skipped."));
}

TEST_F(DlgManagerEndTest, ShutdownForgetsEveryScriptCallback)
{
    DlgManager::GetDialogBeginCallbacks().Add(new NoteId("begin"));
    DlgExecutor::SetCallbackNodeBegin(DlgExecutor::kAllNodeTypes, String("Note"));
    // TearDown calls Shutdown again, so it has to cope with a manager already gone. The registries
    // can still be read here because their accessors are static.
    DlgManager::Shutdown();
    EXPECT_EQ(DlgManager::GetDialogBeginCallbacks().GetCount(), 0);
    EXPECT_TRUE(DlgExecutor::GetNodeBeginCallbacks().empty());
}

} // namespace
