/*
 * Tests running command text as Lua: the result texts, the failure flag, and what becomes of a
 * command that yields. A command runs at once up to its end or first yield, and its results are
 * read at that point. With thread calls on, the remainder goes on at the next thread update; with
 * them off, it is dropped. The last tests go through the engine's script seam and the command
 * builder, which need the engine install set up first.
 */
#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptObjectTestSupport.h"
#include "shell/startup/CommandBuilder.h"

namespace script_test {
namespace {

// Copies into a standard vector, so that a whole result list can be compared in one check and
// printed when it differs.
std::vector<std::string> Texts(const DCArray<String>& list)
{
    std::vector<std::string> texts;
    for (const String& text : list)
        texts.emplace_back(text.c_str());
    return texts;
}

using TextList = std::vector<std::string>;

class ScriptCommandTest : public ScriptObjectTest {
protected:
    void TearDown() override
    {
        // One test leaves the runtime-wide switch off at its end, so it is turned on again here.
        ScriptManagerInternals::Runtime().mbThreadCalls = true;
        ScriptObjectTest::TearDown();
    }
};

TEST_F(ScriptCommandTest, ACommandGivesWhatItsFirstRunLeftAsText)
{
    // The text that only looks like an error shows that failure is judged by how the run ended,
    // not by its result. The last row has a __tostring that returns a table, which gives an empty
    // text and is not a failure.
    const struct {
        const char* mpCommand;
        TextList mResults;
        bool mbFailed;
    } cases[] = {
        {"return 1, 2", {"1", "2"}, false},
        {"x = 1", {}, false},
        {"return 'a', nil, true, 0.5", {"a", "nil", "true", "0.5"}, false},
        {"local t = nil return t.x",
         {"[string \"local t = nil return t.x\"]:1: attempt to index local 't' (a nil value)"},
         true},
        {"return 'looks like an error: attempt to index'", {"looks like an error: attempt to index"}, false},
        {"return setmetatable({}, {__tostring = function() return {} end})", {""}, false},
    };
    lua_pushliteral(L(), "below");
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check fails unless the call really
        // writes the flag.
        bool failed = !c.mbFailed;
        EXPECT_EQ(Texts(ScriptManager::ExecuteCommand(c.mpCommand, &failed)), c.mResults) << c.mpCommand;
        EXPECT_EQ(failed, c.mbFailed) << c.mpCommand;
    }
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_EQ(Eval("x"), "1");
    EXPECT_TRUE(mCapture.Lines().empty());
    // Every command thread is over and goes with the next reaping.
    for (ScriptObject* t = ScriptObject::GetThreadsList().GetHead(); t; t = ScriptObject::List::Next(t))
        EXPECT_EQ(t->GetRunState(), ScriptObject::eDead);
    ScriptManager::ReapDeadThreads();
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
}

TEST_F(ScriptCommandTest, ACommandThatDoesNotCompileFails)
{
    // The compile error is turned into the single result "FAILED" and one reported line, and no
    // thread is created.
    EXPECT_EQ(Texts(ScriptManager::ExecuteCommand("(")), (TextList{"FAILED"}));
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "Command \"(\" failed to compile."}}));
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
}

// A silent command may sleep on as a thread, unless engine calls are plain.
TEST_F(ScriptCommandTest, ASilentCommandThatYieldsLivesOnOnlyWithThreadCalls)
{
    for (bool threads : {true, false}) {
        ScriptManagerInternals::Runtime().mbThreadCalls = threads;
        ASSERT_EQ(Run("step = 0"), "");
        // The result list is empty in both rounds because the command has yielded without
        // returning. With threads the next update sets step to 2; without them it stays at 1.
        EXPECT_TRUE(ScriptManager::ExecuteCommand("step = 1 coroutine.yield() step = 2").IsEmpty());
        ScriptManager::UpdateThreads(0.1f);
        ScriptManager::ReapDeadThreads();
        EXPECT_EQ(Eval("step"), threads ? "2" : "1");
        EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    }
}

// Run from inside a script thread, a command runs on that thread's state.
TEST_F(ScriptCommandTest, ACommandInsideAThreadRunsOnTheThreadsState)
{
    lua_register(L(), "Command", [](lua_State* L) {
        const DCArray<String> results = ScriptManager::ExecuteCommand(lua_tostring(L, 1));
        // Checked after the nested command has returned: the outer thread must still be the
        // current one, or the rest of its script would run under the wrong state.
        lua_pushboolean(L, ScriptManagerInternals::Runtime().mpCurrentThreadState == L);
        lua_pushstring(L, results.IsEmpty() ? "" : results[0].c_str());
        return 2;
    });
    lua_getfield(L(), LUA_GLOBALSINDEX, "loadstring");
    lua_pushliteral(L(), "onThread, inner = Command('return 40 + 2')");
    // Leaves the compiled function in slot 1, from where StartThread takes it.
    lua_call(L(), 1, 1);
    ASSERT_TRUE(ScriptManager::StartThread(L(), 1));
    lua_settop(L(), 0);
    EXPECT_EQ(Eval("onThread"), "true");
    EXPECT_EQ(Eval("inner"), "42");
}

TEST_F(ScriptCommandTest, StartThreadFromTextStartsCompiledTextOnly)
{
    lua_pushliteral(L(), "below");
    // The text runs to its yield before this returns, so n is already 5 and the thread is ready,
    // not dead.
    Ptr<ScriptObject> thread = ScriptManager::StartThreadFromText("n = 5 coroutine.yield() n = 6");
    EXPECT_FALSE(ScriptManager::StartThreadFromText("("));
    EXPECT_EQ(lua_gettop(L()), 1);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eReady);
    EXPECT_EQ(Eval("n"), "5");
    ScriptManager::UpdateThreads(0.1f);
    EXPECT_EQ(Eval("n"), "6");
    // The thread is not reaped here, and the pointer keeps the object alive, so its final state
    // can still be read.
    EXPECT_EQ(thread->GetRunState(), ScriptObject::eDead);
    EXPECT_TRUE(mCapture.Lines().empty());
}

// The cache's loading display runs its command as a plain call and leaves
// engine calls as they were.
TEST_F(ScriptCommandTest, TheLoadingCallRunsWithoutThreads)
{
    EngineInstallWithTypes<EngineLibrary::eScript> engine;
    // The yield ends the plain call after step is set to 1. The later update finds nothing to
    // resume, so step never becomes 2.
    ScriptRuntimeSeam::Get().ExecuteLoadingCall("step = 1 coroutine.yield() step = 2");
    EXPECT_TRUE(ScriptManagerInternals::Runtime().mbThreadCalls);
    ScriptManager::UpdateThreads(0.1f);
    EXPECT_EQ(Eval("step"), "1");
}

// A command text from outside reaches the language function as one string
// value; nothing in it is run as Lua.
TEST_F(ScriptCommandTest, SetLanguageDatabaseHandsItsArgumentOverAsAValue)
{
    EngineInstallWithTypes<EngineLibrary::eScript> engine;
    CommandBuilder::RegisterAll();
    ASSERT_EQ(Run("function LanguageSetDatabase(name, extra) seen = name seenExtra = extra end"), "");
    // An unquoted argument ends at the first space, so the third row passes on only x") and the
    // rest is ignored. In the quoted row the outer spaces are trimmed and the slash becomes a
    // backslash.
    const struct {
        const char* mpText;
        const char* mpSeen;
    } cases[] = {
        {"SetLanguageDatabase english", "english"},
        {"SetLanguageDatabase \"  my/lang  \"", "my\\lang"},
        {"SetLanguageDatabase x\") injected = true --", "x\")"},
        {"SetLanguageDatabase x\" .. tostring(os.exit()) .. \"", "x\""},
        {"SetLanguageDatabase ]] injected = true --[[", "]]"},
    };
    for (const auto& c : cases) {
        // The 'unset' mark turns to nil only if the function really ran and got no second value.
        ASSERT_EQ(Run("seen = nil seenExtra = 'unset'"), "");
        DCArray<String> outputs;
        EXPECT_TRUE(CommandBuilder::ParseAndExecute(c.mpText, outputs)) << c.mpText;
        EXPECT_EQ(Eval("seen"), c.mpSeen) << c.mpText;
        EXPECT_EQ(Eval("seenExtra"), "nil") << c.mpText;
        EXPECT_EQ(Eval("injected"), "nil") << c.mpText;
    }
    EXPECT_TRUE(mCapture.Lines().empty());
    CommandBuilder::DeleteAll();
    ScriptRuntimeSeam::Install(nullptr);
}

} // namespace
} // namespace script_test
