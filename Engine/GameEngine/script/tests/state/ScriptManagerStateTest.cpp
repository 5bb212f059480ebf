/*
 * Follows the Lua state owned by ScriptManager through its life: what a new state contains, what
 * its print and error functions send to the console, and what a rebuild, a shutdown or a start-up
 * leaves behind. Tests run Lua text through Run and Eval and compare the outcome with the lines in
 * mCapture or with values read through the Lua API. The later tests close the fixture's state
 * first and let ScriptManager::Startup work from engine preferences and script files. References,
 * the pending load and the counters sit outside the state, so they are checked across rebuilds as
 * well.
 */
#include <string>
#include <vector>

#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptTestSupport.h"
#include "shell/testing/RecordingSeams.h"

namespace script_test {
namespace {

class ScriptManagerStateTest : public ScriptTest {};

TEST_F(ScriptManagerStateTest, PrintJoinsItsArgumentsOnScriptOutput)
{
    // Arguments are joined with no separator, so 1, "a" and nil give "1anil". A __tostring that
    // raises an error or returns something other than a string loses only its own argument; the
    // rest of the line still prints.
    EXPECT_EQ(Run("print(1, \"a\", nil)\n"
                  "print()\n"
                  "print(true, {} ~= nil, 2.5)\n"
                  "print(setmetatable({}, {__tostring = function() local f f() end}), \"z\")\n"
                  "print(setmetatable({}, {__tostring = function() return {} end}), \"y\")"),
              "");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "1anil"},
                                       {0, "ScriptOutput", ""},
                                       {0, "ScriptOutput", "truetrue2.5"},
                                       {0, "ScriptOutput", "z"},
                                       {0, "ScriptOutput", "y"}}));
}

// Longer than a formatted console print may be.
TEST_F(ScriptManagerStateTest, PrintKeepsLongLinesWhole)
{
    // 700 pairs make a line of 1400 characters, which must arrive uncut and as one entry.
    EXPECT_EQ(Run("print(string.rep(\"ab\", 700))"), "");
    std::string expected;
    for (int i = 0; i < 700; ++i)
        expected += "ab";
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", expected}}));
}

TEST_F(ScriptManagerStateTest, ErrorPrintsItsStringsAndTheScriptGoesOn)
{
    // Here error does not raise, so the assignment after it still runs. Each string argument gets
    // a line of its own and numbers are dropped: error(42) prints nothing, and error("a", 7, "b")
    // prints two lines.
    EXPECT_EQ(Run("error(\"boom\")\n"
                  "after = 1\n"
                  "error(42)\n"
                  "error(\"a\", 7, \"b\")\n"
                  "_ALERT(\"alert\")"),
              "");
    EXPECT_EQ(Eval("after"), "1");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "boom"},
                                       {0, "ScriptError", "a"},
                                       {0, "ScriptError", "b"},
                                       {0, "ScriptError", "alert"}}));
}

TEST_F(ScriptManagerStateTest, StandardLibrariesAndEngineGlobalsAreThere)
{
    for (const char* global :
         {"string", "table", "math", "io", "os", "debug", "package", "coroutine", "kvCreateCoroutine",
          "kvResumeCoroutine", "kvSetErrorOnGlobalCreation", "kvDoSystemFile", "kvFixupLua50Script"})
        EXPECT_EQ(Eval("type(" + std::string(global) + ")") == "nil", false) << global;
    // The flag starts out true in a new state and turns false once kvSetErrorOnGlobalCreation has
    // been called without arguments.
    EXPECT_EQ(Eval("_kvbCollectGlobals"), "true");
    EXPECT_EQ(Run("kvSetErrorOnGlobalCreation()"), "");
    EXPECT_EQ(Eval("_kvbCollectGlobals"), "false");
    EXPECT_EQ(Eval("loaded"), "false");
    EXPECT_EQ(Eval("sceneOpenedFromTool"), "false");
    // select(2, ...) skips the status that resuming returns first, leaving the sum 2 + 3.
    EXPECT_EQ(Eval("select(2, kvResumeCoroutine(kvCreateCoroutine(function(a, b) return a + b end), 2, 3))"), "5");
    // Nothing run above may leave values behind on the main stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptManagerStateTest, FixupRewritesLua50TableLoops)
{
    // A loop over a bare name, dotted or not, gets wrapped in pairs, and extra spaces after "in"
    // are swallowed. Loops that already call pairs, numeric loops and words that merely end in
    // "for" come back unchanged.
    const struct {
        const char* mpSource;
        const char* mpRewritten;
    } cases[] = {
        {"for k,v in t do end", "for k,v in pairs( t ) do end"},
        {"for k, v in  a.b_c do x() end", "for k, v in pairs( a.b_c ) do x() end"},
        {"for k,v in pairs(t) do end", "for k,v in pairs(t) do end"},
        {"for i = 1, 3 do end", "for i = 1, 3 do end"},
        {"xfor k in t do end", "xfor k in t do end"},
    };
    for (const auto& c : cases) {
        lua_getfield(L(), LUA_GLOBALSINDEX, "kvFixupLua50Script");
        lua_pushstring(L(), c.mpSource);
        // All results are kept, so a second one, such as the replacement count string.gsub
        // returns, would fail the stack check below. Asking for one result would hide it.
        ASSERT_EQ(lua_pcall(L(), 1, LUA_MULTRET, 0), 0);
        ASSERT_EQ(lua_gettop(L()), 1) << "one result";
        EXPECT_STREQ(lua_tostring(L(), -1), c.mpRewritten);
        lua_settop(L(), 0);
    }
}

TEST_F(ScriptManagerStateTest, ReferencesLiveInTheGlobalsTable)
{
    // Indexed by the KeyRef value, so the order must match the enum, and a new key needs its text
    // at the same position.
    const char* const texts[] = {
        "__ScriptObject", "x",    "y",          "z",     "w",         "r",   "g",     "b",   "a",
        "code",           "type", "controller", "agent", "agentName", "yaw", "pitch", "min", "max"};
    for (int key = 0; key < ScriptManager::eKeyRefCount; ++key) {
        const int ref = ScriptManager::GetKeyRef(ScriptManager::KeyRef(key));
        // Real references are positive; LUA_REFNIL and LUA_NOREF are negative.
        ASSERT_GT(ref, 0);
        // The references index the globals table instead of the registry, so they must be read
        // back from there.
        lua_rawgeti(L(), LUA_GLOBALSINDEX, ref);
        EXPECT_STREQ(lua_tostring(L(), -1), texts[key]);
        lua_pop(L(), 1);
    }
    EXPECT_EQ(ScriptManager::GetXKeyRef(), ScriptManager::GetKeyRef(ScriptManager::eKeyX));
    for (int table = 0; table < ScriptManager::eMetaTableCount; ++table) {
        // The reference and the registered name must lead to the very same table. The raw
        // comparison tests identity without calling an __eq metamethod.
        lua_rawgeti(L(), LUA_GLOBALSINDEX, ScriptManager::GetMetaTableRef(ScriptManager::MetaTableRef(table)));
        luaL_getmetatable(L(), ScriptManager::GetMetaTableName(ScriptManager::MetaTableRef(table)));
        EXPECT_TRUE(lua_istable(L(), -1));
        EXPECT_TRUE(lua_rawequal(L(), -1, -2));
        lua_settop(L(), 0);
    }
    luaL_getmetatable(L(), "SymbolMetaTable");
    lua_getfield(L(), -1, "__eq");
    EXPECT_TRUE(lua_iscfunction(L(), -1));
    lua_settop(L(), 0);
    lua_rawgeti(L(), LUA_GLOBALSINDEX, ScriptManager::GetResumeRef());
    lua_getfield(L(), LUA_GLOBALSINDEX, "coroutine");
    lua_getfield(L(), -1, "resume");
    // The stack holds the referenced function, the coroutine table and its resume entry, so -3 is
    // the reference and -1 the library function.
    EXPECT_TRUE(lua_rawequal(L(), -1, -3));
    lua_settop(L(), 0);
    lua_rawgeti(L(), LUA_GLOBALSINDEX, ScriptManager::GetCreateCoroutineRef());
    lua_getfield(L(), LUA_GLOBALSINDEX, "kvCreateCoroutine");
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_settop(L(), 0);
}

TEST_F(ScriptManagerStateTest, ASecondInitializeInvalidatesTheFirstStatesReferences)
{
    lua_State* first = L();
    EXPECT_EQ(Run("marker = 1"), "");
    // Initializes again with a state still open. The marker global is gone afterwards, which shows
    // that the globals table is a new one.
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(Eval("marker"), "nil");
    // Every reference was released and taken anew in the new state only.
    EXPECT_GT(ScriptManager::GetResumeRef(), 0);
    ScriptManager::Shutdown();
    EXPECT_EQ(ScriptManager::GetState(), nullptr);
    // After a shutdown each reference reads as LUA_REFNIL, so a stale number cannot be used as an
    // index into a later state.
    EXPECT_EQ(ScriptManager::GetResumeRef(), LUA_REFNIL);
    EXPECT_EQ(ScriptManager::GetCreateCoroutineRef(), LUA_REFNIL);
    for (int key = 0; key < ScriptManager::eKeyRefCount; ++key)
        EXPECT_EQ(ScriptManager::GetKeyRef(ScriptManager::KeyRef(key)), LUA_REFNIL);
    for (int table = 0; table < ScriptManager::eMetaTableCount; ++table)
        EXPECT_EQ(ScriptManager::GetMetaTableRef(ScriptManager::MetaTableRef(table)), LUA_REFNIL);
    // Closing a state gives its blocks back through the allocator, so a remainder here would be a
    // block that was lost or counted wrongly.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mLuaInMainHeap, 0);
    (void)first;
    ScriptManager::Shutdown(); // twice is harmless
}

TEST_F(ScriptManagerStateTest, LoadedIsTrueOnlyInTheStateBuiltForARestoreLoad)
{
    ScriptManager::RequestLoad("restored.lua", true);
    EXPECT_EQ(ScriptManager::GetPendingLoadName(), "restored.lua");
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(Eval("loaded"), "true");
    // The restore flag serves one build only: the next state sees loaded as false although no new
    // request was made.
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(Eval("loaded"), "false");
    ScriptManager::RequestLoad("boot.lua", false);
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(Eval("loaded"), "false");
    // An empty name clears the pending request, which would otherwise outlast this test.
    ScriptManager::RequestLoad("", false);
}

TEST_F(ScriptManagerStateTest, ShutdownRunsItsStepsInOrderWithAndWithoutAState)
{
    RecordingSeams seams;
    std::vector<std::string> calls;
    // The rollovers and the controllers are told whether the state is still open.
    seams.mLog.mOnCall = [&calls](const std::string& call) {
        // Only these two calls get the mark, and the state is looked up at the moment of the call.
        // The list thus shows where in the sequence the state is closed, not just the order of the
        // steps.
        const bool marked =
            call == "Cursor::ClearRolloverCallbacks" || call == "PlaybackController::DeleteUnreferenced";
        calls.push_back(call + (marked && ScriptManager::GetState() ? " (state)" : ""));
    };
    // Unreferenced controllers go after the script objects are released,
    // after that step of the shutdown, and once more after the state is closed.
    const std::vector<std::string> expected = {"Subtitle::DeleteAll",
                                               "DialogUI::ClearDlgTestCallback",
                                               "InputMapper::ReleaseAllScriptReferences",
                                               "Subtitle::ClearCallbacks",
                                               "Cursor::ClearRolloverCallbacks (state)",
                                               "PlaybackController::DeleteUnreferenced (state)",
                                               "PlaybackController::DeleteUnreferenced (state)",
                                               "PlaybackController::DeleteUnreferenced"};
    ScriptManager::Shutdown();
    EXPECT_EQ(calls, expected);
    calls.clear();
    // With no state left the same steps run in the same order, and only the marks are missing.
    ScriptManager::Shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Subtitle::DeleteAll", "DialogUI::ClearDlgTestCallback",
                         "InputMapper::ReleaseAllScriptReferences", "Subtitle::ClearCallbacks",
                         "Cursor::ClearRolloverCallbacks", "PlaybackController::DeleteUnreferenced",
                         "PlaybackController::DeleteUnreferenced", "PlaybackController::DeleteUnreferenced"}));
}

TEST_F(ScriptManagerStateTest, PanicPrintsTheTextOnTop)
{
    lua_pushstring(L(), "bad call");
    // The handler prints and returns 0. It takes the top value as Lua converts it to a string, so
    // the number gives "7" and the table, which has no string form, adds nothing after the fixed
    // text.
    EXPECT_EQ(ScriptManager::LuaPanic(L()), 0);
    lua_pushnumber(L(), 7);
    ScriptManager::LuaPanic(L());
    lua_newtable(L());
    ScriptManager::LuaPanic(L());
    lua_settop(L(), 0);
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "", "PANIC: unprotected error in call to Lua APIbad call"},
                                       {0, "", "PANIC: unprotected error in call to Lua API7"},
                                       {0, "", "PANIC: unprotected error in call to Lua API"}}));
}

// Start-up from the engine preferences.
class ScriptStartupTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The base fixture has opened a state, so it is closed here to make the tests see only
        // what Startup builds.
        ScriptManager::Shutdown();
    }
};

TEST_F(ScriptStartupTest, WithoutProjectScriptNoStateIsBuilt)
{
    // A missing preference is no failure: Startup returns true and simply leaves the state
    // unbuilt.
    EXPECT_TRUE(ScriptManager::Startup());
    EXPECT_EQ(ScriptManager::GetState(), nullptr);
}

TEST_F(ScriptStartupTest, AnEmptyProjectScriptBuildsTheStateAndLoadsNothing)
{
    // Set but empty differs from not set at all: the state is built, and no load is tried that
    // could print a failure.
    SetPreference("Project Script", "");
    EXPECT_TRUE(ScriptManager::Startup());
    EXPECT_NE(ScriptManager::GetState(), nullptr);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptStartupTest, ProjectScriptIsFoundInAParentSet)
{
    // The key is stored only in the parent, so it can be found only if the lookup goes on from the
    // preferences to their parents. The set is added to the cache under a name before its handle
    // is used for the link.
    auto* parent = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    mpEngine->mObjCache.AddObject<PropertySet>("game_prefs.prop", parent);
    ASSERT_TRUE(mpPrefs->AddParent(parent->GetHandle(), false));
    parent->SetKeyValue<String>(Symbol("Project Script"), String(), true);
    EXPECT_TRUE(ScriptManager::Startup());
    EXPECT_NE(ScriptManager::GetState(), nullptr);
}

TEST_F(ScriptStartupTest, ProjectScriptAndSystemFileRun)
{
    // The system file copies _kvbCollectGlobals into a global while it runs, and the project
    // script prints that copy. "projecttrue" thus shows both that the system file ran first and
    // that the flag was still true then; it is false once Startup is done.
    WriteEncipheredScript("system.lua", "systemRan = _kvbCollectGlobals print(\"system\")");
    WriteScript("project.lua", "projectRan = true print(\"project\", systemRan)");
    SetPreference("Project Script", "project.lua");
    SetPreference("LUA System File", "system.lua");
    EXPECT_TRUE(ScriptManager::Startup());
    ASSERT_NE(ScriptManager::GetState(), nullptr);
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "system"}, {0, "ScriptOutput", "projecttrue"}}));
    EXPECT_EQ(Eval("_kvbCollectGlobals"), "false");
    EXPECT_EQ(ScriptManager::GetCurrentScriptName(), "project.lua");
    // Every rebuild runs the system file again.
    mCapture.Clear();
    // Initialize alone repeats the system file but not the project script, so only one line
    // appears.
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptOutput", "system"}}));
}

TEST_F(ScriptStartupTest, AFailingOrMissingSystemFileIsNotReported)
{
    // Calling nil raises a runtime error, so the file loads but fails while running. The second
    // case below has no file to load.
    WriteEncipheredScript("broken.lua", "local x = nil x()");
    SetPreference("LUA System File", "broken.lua");
    EXPECT_TRUE(ScriptManager::Startup());
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_TRUE(mCapture.Lines().empty());
    SetPreference("LUA System File", "absent.lua");
    ASSERT_TRUE(ScriptManager::Initialize());
    EXPECT_TRUE(mCapture.Lines().empty());
    // The error values of the failed runs must not stay on the stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptStartupTest, ReturnToTitleRunsTheTitleScriptOrFallsBackToBoot)
{
    // Prints before it fails, so the captured lines show the title script starting, its error, and
    // then the fallback to the boot script.
    WriteEncipheredScript("_title.lua", "print(\"title\") local x = nil x()");
    WriteScript("_boot.lua", "print(\"boot\")");
    // No project script is set, so Startup leaves no state and ReturnToTitle has to build one
    // itself.
    EXPECT_TRUE(ScriptManager::Startup());
    ScriptManager::ReturnToTitle();
    ASSERT_NE(ScriptManager::GetState(), nullptr);
    const Lines lines = mCapture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Line{0, "ScriptOutput", "title"}));
    EXPECT_EQ(lines[1].channel, "");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of Lua's message open.
    EXPECT_EQ(lines[1].text.rfind("ScriptManager::ReturnToTitle( '_title.lua' ) Error: [string \"_title.lua\"]:1:", 0),
              0u)
        << lines[1].text;
    EXPECT_EQ(lines[2], (Line{0, "ScriptOutput", "boot"}));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptStartupTest, DoLoadReportsFailuresAndCountsSetupCallbacks)
{
    WriteScript("good.lua", "function OnSetupAgent() end");
    WriteScript("bad.lua", "local x = nil x()");
    EXPECT_TRUE(ScriptManager::Initialize());
    EXPECT_TRUE(ScriptManager::DoLoad("good.lua"));
    EXPECT_FALSE(ScriptManager::DoLoad("bad.lua"));
    EXPECT_FALSE(ScriptManager::DoLoad("missing.lua"));
    // The three loads leave three entries, failed ones included. Only the first script defines
    // OnSetupAgent, and its entry is a real reference.
    EXPECT_EQ(ScriptManagerInternals::Runtime().mAgentSetupRefs.GetSize(), 3);
    EXPECT_GT(ScriptManagerInternals::Runtime().mAgentSetupRefs[0], 0);
    // A failed load does not replace the name of the last script that ran.
    EXPECT_EQ(ScriptManager::GetCurrentScriptName(), "good.lua");
    const Lines lines = mCapture.Lines();
    // A script that fails while running gives two lines, the Lua error and the general failure. A
    // missing one gives only the second kind.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.rfind("ScriptManager::DoLoad( bad.lua ) Error: [string \"bad.lua\"]:1: attempt to call", 0),
              0u)
        << lines[0].text;
    EXPECT_EQ(lines[1], (Line{0, "ScriptOutput", "ScriptManager::DoLoad:\"bad.lua\" failed to load."}));
    EXPECT_EQ(lines[2], (Line{0, "ScriptOutput", "ScriptManager::DoLoad:\"missing.lua\" failed to load."}));
    ScriptManager::Shutdown();
    EXPECT_EQ(ScriptManagerInternals::Runtime().mAgentSetupRefs.GetSize(), 0);
}

} // namespace
} // namespace script_test
