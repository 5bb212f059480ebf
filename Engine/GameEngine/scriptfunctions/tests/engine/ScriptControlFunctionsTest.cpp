/*
 * Runs short Lua snippets through the script-control functions and compares the returned values,
 * the console lines and the engine state left behind. `Results` gives a call's return values as
 * text, `Start` launches a chunk, `Eval` reads an expression and `mCapture` holds the console
 * lines. The script name, the pending load and the quit flag are reached through static methods,
 * so the tests that set them put them back before they end.
 */
#include "resource/seams/ScriptRuntimeSeam.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "shell/GameEngine.h"
#include "shell/window/GameWindow.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class ScriptControlFunctionsTest : public ScriptFunctionTest {};

TEST_F(ScriptControlFunctionsTest, PrintWritesOneLineOnTheChosenChannel)
{
    // The second argument is the line's number, cut to a whole one (3.9 gives 3), and a true third
    // moves the line to "ScriptError". Tables, nil and booleans print nothing. Only the exact text
    // BREAK adds the "USER BREAK" line, which comes first.
    const struct {
        const char* mpCall;
        Lines mLines;
    } cases[] = {
        {"Print('BREAK')", {{0, "ScriptError", "USER BREAK"}, {0, "ScriptOutput", "BREAK"}}},
        {"Print(5)", {{0, "ScriptOutput", "5"}}},
        {"Print(2.5)", {{0, "ScriptOutput", "2.5"}}},
        {"Print({})", {}},
        {"Print(nil)", {}},
        {"Print(true)", {}},
        {"Print()", {}},
        {"Print('x', 3, true)", {{3, "ScriptError", "x"}}},
        {"Print('x', 3)", {{3, "ScriptOutput", "x"}}},
        {"Print('x', 3.9, false)", {{3, "ScriptOutput", "x"}}},
        // With more than three arguments both keep their defaults.
        {"Print('x', 3, true, 4)", {{0, "ScriptOutput", "x"}}},
        {"Print('break')", {{0, "ScriptOutput", "break"}}},
    };
    for (const auto& c : cases) {
        mCapture.Clear();
        EXPECT_EQ(Results(c.mpCall), Strings{}) << c.mpCall;
        EXPECT_EQ(mCapture.Lines(), c.mLines) << c.mpCall;
    }
}

TEST_F(ScriptControlFunctionsTest, DoStringGivesEveryResultAsText)
{
    EXPECT_EQ(Results("DoString('return 1, true')"), (Strings{"1", "true"}));
    EXPECT_EQ(Results("DoString('x = 4')"), Strings{});
    // The chunk wrote an ordinary global, so a later call sees it.
    EXPECT_EQ(Results("x"), Strings{"4"});
    EXPECT_EQ(Results("DoString(nil)"), Strings{});
    // A run-time error is no result, not even its text.
    EXPECT_EQ(Results("DoString('local t = nil return t.x')"), Strings{});
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // A chunk that does not compile does give a result, unlike one that fails while running.
    EXPECT_EQ(Results("DoString('return (')"), Strings{"FAILED"});
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "Command \"return (\" failed to compile."}}));
}

TEST_F(ScriptControlFunctionsTest, ScriptNameAndLoadRequestsReachTheRuntime)
{
    Results("ScriptManagerSetCurrentScriptName('chapter2.lua')");
    EXPECT_EQ(ScriptManager::GetCurrentScriptName(), "chapter2.lua");
    EXPECT_EQ(Results("ScriptManagerGetCurrentScriptName()"), Strings{"chapter2.lua"});
    Results("ScriptManagerSetCurrentScriptName()");
    // The cleared name comes back as one empty string, not as no result.
    EXPECT_EQ(Results("ScriptManagerGetCurrentScriptName()"), Strings{""});

    ASSERT_TRUE(Start("LoadScript('first'); LoadScript('second.lua')"));
    // Only one name is pending: the later request replaces the earlier.
    EXPECT_EQ(ScriptManager::GetPendingLoadName(), "second.lua");
    ScriptManager::RequestLoad(String(), false);

    Results("SetDoPostUpdateScriptCall(true)");
    EXPECT_TRUE(GameEngine::GetDoPostUpdateScriptCall());
    Results("SetDoPostUpdateScriptCall(false)");
    EXPECT_FALSE(GameEngine::GetDoPostUpdateScriptCall());
}

TEST_F(ScriptControlFunctionsTest, TheShutdownCallbackIsTheNamedGlobal)
{
    ASSERT_TRUE(Start("function OnQuit() quitCalls = (quitCalls or 0) + 1 end\n"
                      "RegisterShutdownCallback('OnQuit')"));
    ScriptRuntimeSeam::Get().CallShutdownCallback();
    // The count stays at 1 after the second call below, which shows that the cleared callback did
    // not run.
    EXPECT_EQ(Eval("quitCalls"), "1");
    // The empty name clears it.
    ASSERT_TRUE(Start("RegisterShutdownCallback()"));
    ScriptRuntimeSeam::Get().CallShutdownCallback();
    EXPECT_EQ(Eval("quitCalls"), "1");
}

TEST_F(ScriptControlFunctionsTest, EngineQuitEndsTheMainLoop)
{
    // Starting from false means a true flag below comes from the quit.
    GameEngine::SetQuitFlag(false);
    EXPECT_EQ(Results("EngineQuit()"), Strings{});
    // Without an event queue the quit is set at once; with one the pump
    // takes the event.
    GameWindow::PumpMessages();
    EXPECT_TRUE(GameEngine::GetQuitFlag());
    GameEngine::SetQuitFlag(false);
}

TEST_F(ScriptControlFunctionsTest, GarbageCollectRunsAFullCollection)
{
    Results("GarbageCollect()");
    EXPECT_EQ(mCapture.Lines(), (Lines{{2, "", "Forcing full Lua garbage collection..."}}));
    ScriptManager::CollectGarbage(100);
    mCapture.Clear();
    Results("GarbageCollect()");
    // The same call printed a line before, so the message depends on the collections already made.
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

} // namespace
} // namespace scriptfunctions_test
