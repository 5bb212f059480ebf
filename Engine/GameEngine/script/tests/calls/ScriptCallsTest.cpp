/*
 * Tests how the engine calls script functions by name, by reference and from the Lua stack, and
 * what each way does with results, errors and sleeps. The fixture loads a few small script
 * functions that write to a global log, so a test makes a call and then reads that log, the
 * captured output lines and the stack height. Calls made as threads run up to their first sleep at
 * once and go on only when the fixture steps the threads. The switch mbThreadCalls is shared by
 * the whole runtime, so the fixture sets it before and after each test.
 */
#include <string>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

// The calls into scripts, on a state whose scripts can sleep: "Sleep(s)"
// puts the running thread to sleep for s seconds and yields it.
class ScriptCallsTest : public ScriptObjectTest {
protected:
    // Line breaks in this chunk matter: Fails stands on its fifth line, and a later test expects
    // that number in the error text. Sleeper is split over two literals but is still one line, the
    // third.
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        lua_register(L(), "Sleep", &SleepBinding);
        ASSERT_EQ(Run("log = ''\n"
                      "function Note(text) log = log .. text .. ';' end\n"
                      "function Sleeper(a, b) Note('start ' .. tostring(a) .. ' ' .. tostring(b)) Sleep(0) "
                      "Note('woke') end\n"
                      "function Returns(a) return a, 2, 3 end\n"
                      "function Fails() local t = nil return t.x end\n"
                      "aTable = {} aNumber = 7\n"),
                  "");
        ScriptManagerInternals::Runtime().mbThreadCalls = true;
    }

    void TearDown() override
    {
        // Tests here turn the switch off, and it would stay off for whatever runs next in the same
        // process.
        ScriptManagerInternals::Runtime().mbThreadCalls = true;
        ScriptObjectTest::TearDown();
    }

    // The thread step of one script update.
    void UpdateThreads()
    {
        // Updating comes before reaping, so a thread that ends in this step is already gone when a
        // test counts the threads. The step of 0.1 seconds is enough to wake a Sleep(0).
        ScriptManager::UpdateThreads(0.1f);
        ScriptManager::ReapDeadThreads();
    }

    std::string Log() { return Eval("log"); }

    // A value under everything a call pushes, to see the stack restored.
    void PushSentinel() { lua_pushliteral(L(), "sentinel"); }
    // Clears the stack as well, so the next PushSentinel lands in slot 1 again. A failed ASSERT
    // leaves only this helper, not the calling test, and then the stack is not cleared.
    void ExpectOnlySentinel()
    {
        ASSERT_EQ(lua_gettop(L()), 1);
        EXPECT_STREQ(lua_tostring(L(), 1), "sentinel");
        lua_settop(L(), 0);
    }
};

TEST_F(ScriptCallsTest, FunctionExistsOnlyForGlobalFunctions)
{
    // Both a Lua function (Note) and a C function (print) count as functions. A global of another
    // type, an undefined name and the empty name do not, and asking about them reports nothing.
    const struct {
        const char* mpName;
        bool mbExists;
    } cases[] = {
        {"Note", true}, {"print", true}, {"aTable", false}, {"aNumber", false}, {"Nope", false}, {"", false},
    };
    PushSentinel();
    for (const auto& c : cases)
        EXPECT_EQ(ScriptManager::FunctionExists(c.mpName), c.mbExists) << c.mpName;
    ExpectOnlySentinel();
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptCallsTest, AMissingFunctionIsReportedAndNothingRuns)
{
    PushSentinel();
    // Each entry point gets a different bad name. A table or a number in place of a function is
    // reported in the same words as an undefined global.
    ScriptManager::ExecuteFunction("Nope");
    ScriptManager::CallFunctionNoThread("aTable");
    ScriptManager::CallFunctionWithObjects("aNumber", {}, {});
    ExpectOnlySentinel();
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "Function \"Nope\" does not exist."},
                                       {0, "ScriptError", "Function \"aTable\" does not exist."},
                                       {0, "ScriptError", "Function \"aNumber\" does not exist."}}));
    // The odd start value shows that a failed lookup leaves the index alone. It also leaves
    // nothing on the stack, which is why the function pushed by the next lookup is found at index
    // 1.
    int index = -5;
    EXPECT_FALSE(ScriptManager::PushGlobalFunction(L(), "Nope", &index));
    EXPECT_EQ(index, -5);
    EXPECT_TRUE(ScriptManager::PushGlobalFunction(L(), "Note", &index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(lua_type(L(), 1), LUA_TFUNCTION);
}

TEST_F(ScriptCallsTest, CallsRunAsThreadsThatMaySleep)
{
    // No arguments are passed, so a and b are logged as nil. The first part of the function has
    // run by the time the call returns; only the part after the sleep waits for the update.
    ScriptManager::ExecuteFunction("Sleeper");
    EXPECT_EQ(Log(), "start nil nil;");
    UpdateThreads();
    EXPECT_EQ(Log(), "start nil nil;woke;");
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    // The same function as a plain call stops at its sleep, silently.
    ASSERT_EQ(Run("log = ''"), "");
    ScriptManager::CallFunctionNoThread("Sleeper");
    // The update would add "woke;" if the plain call had left a thread behind, so the unchanged
    // log shows that the rest of the function is dropped.
    UpdateThreads();
    EXPECT_EQ(Log(), "start nil nil;");
    EXPECT_TRUE(mCapture.Lines().empty());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptCallsTest, WithoutThreadCallsExecuteCallIsAPlainCall)
{
    // With the switch off the same ExecuteFunction call behaves like CallFunctionNoThread: the
    // start is logged, the sleep ends the call and no thread is listed.
    ScriptManagerInternals::Runtime().mbThreadCalls = false;
    ScriptManager::ExecuteFunction("Sleeper");
    UpdateThreads();
    EXPECT_EQ(Log(), "start nil nil;");
    EXPECT_EQ(ScriptObject::GetThreadsList().GetCount(), 0);
    EXPECT_TRUE(mCapture.Lines().empty());
}

// Whatever the function does, the call leaves the stack as it found it.
TEST_F(ScriptCallsTest, ExecuteCallLeavesTheTopBelowTheFunction)
{
    // Six combinations: three returned values, a runtime error and a sleep, each with thread calls
    // on and off.
    for (bool threads : {true, false}) {
        ScriptManagerInternals::Runtime().mbThreadCalls = threads;
        for (const char* function : {"Returns", "Fails", "Sleeper"}) {
            PushSentinel();
            lua_getfield(L(), LUA_GLOBALSINDEX, function);
            lua_pushliteral(L(), "one");
            lua_pushliteral(L(), "two");
            // The sentinel is in slot 1, the function in slot 2 and its two arguments in slots 3
            // and 4. The call must consume everything from slot 2 upwards and drop any results.
            ScriptManager::ExecuteCall(L(), 2);
            ExpectOnlySentinel();
            PushSentinel();
            ScriptManager::CallFunctionNoThread(function);
            ExpectOnlySentinel();
        }
    }
    // Negative indices count from the top.
    lua_getfield(L(), LUA_GLOBALSINDEX, "Note");
    lua_pushliteral(L(), "negative");
    // One argument lies above the function, so -2 names slot 1. The loop ended with thread calls
    // off, so this one is a plain call.
    ScriptManager::ExecuteCall(L(), -2);
    EXPECT_EQ(lua_gettop(L()), 0);
    // The log also holds the start lines of the Sleeper calls above, so the text is searched for
    // instead of compared as a whole.
    EXPECT_NE(Log().find("negative;"), std::string::npos);
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptCallsTest, CallFunctionWithObjectsPassesEachTableGiven)
{
    ASSERT_EQ(Run("function Objects(...) count = select('#', ...) first, second = ... end"), "");
    TestObject a, b;
    Ptr<ScriptObject> aObject = ScriptManager::GetOrCreateScriptObject(&a, GetMetaClassDescription<TestObject>());
    Ptr<ScriptObject> bObject = ScriptManager::GetOrCreateScriptObject(&b, GetMetaClassDescription<TestObject>());
    // A null object is left out, not passed as nil. With only b given, the count is 1 and b
    // arrives as the first argument, so neither comparison holds in that row.
    const struct {
        Ptr<ScriptObject> mA, mB;
        const char* mpCount;
        const char* mpFirstIsA;
        const char* mpSecondIsB;
    } cases[] = {
        {aObject, bObject, "2", "true", "true"},
        {aObject, {}, "1", "true", "false"},
        {{}, bObject, "1", "false", "false"},
        {{}, {}, "0", "false", "false"},
    };
    // Read after the table is built, because the cases hold references to a themselves and would
    // otherwise look like a leak.
    const int holds = aObject->GetRefCount();
    for (const auto& c : cases) {
        // Clears what the previous case stored, so that a call that never ran cannot pass on old
        // values.
        ASSERT_EQ(Run("first, second = nil, nil"), "");
        ScriptManager::CallFunctionWithObjects("Objects", c.mA, c.mB);
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_EQ(Eval("count"), c.mpCount);
        // The object's own table is put in a global because Lua compares tables by identity: the
        // test is whether the function got that very table, not a copy.
        aObject->PushToLua(L(), true);
        lua_setfield(L(), LUA_GLOBALSINDEX, "aTable");
        bObject->PushToLua(L(), true);
        lua_setfield(L(), LUA_GLOBALSINDEX, "bTable");
        EXPECT_EQ(Eval("first == aTable"), c.mpFirstIsA);
        EXPECT_EQ(Eval("second == bTable"), c.mpSecondIsB);
    }
    // The call keeps no hold on the objects.
    EXPECT_EQ(aObject->GetRefCount(), holds);
}

TEST_F(ScriptCallsTest, ReferenceFunctionTakesAReferenceEvenToANonFunction)
{
    // Being reported and getting a reference are separate outcomes. A number or a table is
    // reported as not found but still referenced, an undefined name is reported and gives 0, and
    // the empty name gives 0 without a report.
    const struct {
        const char* mpName;
        bool mbReported;
        const char* mpValue; // tostring of the referenced value; null: no reference (0)
    } cases[] = {
        {"Returns", false, "function"}, {"aNumber", true, "7"}, {"aTable", true, "table"},
        {"Nope", true, nullptr},        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        mCapture.Clear();
        const int ref = ScriptManager::ReferenceFunction(c.mpName);
        EXPECT_EQ(mCapture.Lines().size(), c.mbReported ? 1u : 0u) << c.mpName;
        if (c.mbReported) {
            EXPECT_EQ(mCapture.Lines()[0],
                      (Line{0, "ScriptOutput", std::string("Lua Function ") + c.mpName + " can not be found!"}));
        }
        if (!c.mpValue) {
            EXPECT_EQ(ref, 0) << c.mpName;
            continue;
        }
        ASSERT_GT(ref, 0) << c.mpName;
        ScriptManager::PushReference(L(), ref);
        lua_setfield(L(), LUA_GLOBALSINDEX, "referenced");
        // Gives a number as its own value and anything else as its type name, so 7 reads "7" and a
        // table reads "table" instead of an address that changes from run to run.
        EXPECT_EQ(Eval("type(referenced) == 'number' and referenced or type(referenced)"), c.mpValue);
        ScriptManager::ReleaseReference(ref);
    }
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Key 0 of the globals table is luaL_ref's free list: releasing the "no
// function" references must not cut it.
TEST_F(ScriptCallsTest, ReleasingReferenceZeroOrNoneKeepsTheFreeSlots)
{
    const int first = ScriptManager::ReferenceFunction("Returns");
    const int second = ScriptManager::ReferenceFunction("Note");
    ScriptManager::ReleaseReference(first);
    // Freeing a slot stores its number under key 0 as the head of the list. Passing 0 straight to
    // luaL_unref would overwrite that head with 0, the slot freed just before would be forgotten,
    // and the next reference would get a new number instead of first.
    ScriptManager::ReleaseReference(0);
    ScriptManager::ReleaseReference(-1);
    EXPECT_EQ(ScriptManager::ReferenceFunction("Fails"), first);
    ScriptManager::ReleaseReference(second);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptCallsTest, ReferencesAreCalledWithTheirTexts)
{
    const int sleeper = ScriptManager::ReferenceFunction("Sleeper");
    PushSentinel();
    // Each call starts a thread of its own from the same reference. Both are asleep when the log
    // is first read, which is why the two starts come before the two wakes.
    ScriptManager::ExecuteReferenceWithString(sleeper, "a");
    ScriptManager::ExecuteReferenceWithStrings(sleeper, "b", "c");
    ExpectOnlySentinel();
    EXPECT_EQ(Log(), "start a nil;start b c;");
    UpdateThreads();
    EXPECT_EQ(Log(), "start a nil;start b c;woke;woke;");

    // The plain call by reference never sleeps; bad references fail silently.
    ASSERT_EQ(Run("log = ''"), "");
    PushSentinel();
    ScriptManager::CallReferenceWithString(sleeper, "d");
    ScriptManager::CallReferenceWithString(ScriptManager::ReferenceFunction("Returns"), "e");
    ScriptManager::CallReferenceWithString(0, "f");
    ScriptManager::CallReferenceWithString(-1, "g");
    ScriptManager::ExecuteReferenceWithString(-1, "h");
    ExpectOnlySentinel();
    UpdateThreads();
    // Only "d" reached a function that logs. Returns takes its text without logging, and the
    // references 0 and -1 call nothing.
    EXPECT_EQ(Log(), "start d nil;");
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptCallsTest, CallOnStackLeavesResultsOrTheErrorForTheCaller)
{
    PushSentinel();
    lua_getfield(L(), LUA_GLOBALSINDEX, "Returns");
    lua_pushliteral(L(), "x");
    // The function and its argument are replaced by the results: "x", 2 and 3 take slots 2 to 4
    // above the sentinel.
    EXPECT_EQ(ScriptManager::CallOnStack(L(), 2), 0);
    ASSERT_EQ(lua_gettop(L()), 4);
    EXPECT_STREQ(lua_tostring(L(), 2), "x");
    EXPECT_EQ(lua_tonumber(L(), 4), 3.0f);
    lua_settop(L(), 1);

    lua_getfield(L(), LUA_GLOBALSINDEX, "Fails");
    // With no arguments the function is on top, so -1 names it. The error message takes its place,
    // and the height stays at 2.
    EXPECT_EQ(ScriptManager::CallOnStack(L(), -1), LUA_ERRRUN);
    ASSERT_EQ(lua_gettop(L()), 2);
    EXPECT_STREQ(lua_tostring(L(), 2), "[string \"log = ''...\"]:5: attempt to index local 't' (a nil value)");
    lua_settop(L(), 1);

    // A sleep cannot cross the protected call.
    lua_getfield(L(), LUA_GLOBALSINDEX, "Sleeper");
    EXPECT_NE(ScriptManager::CallOnStack(L(), 2), 0);
    lua_settop(L(), 1);
    // Nothing to call.
    EXPECT_EQ(ScriptManager::CallOnStack(L(), 5), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L()), 2);
    lua_settop(L(), 1);
    ExpectOnlySentinel();
}

TEST_F(ScriptCallsTest, MoveValuesMovesAtMostWhatTheSourceHolds)
{
    // The new thread itself sits in slot 1 of the main stack, which keeps it from being collected
    // and adds one to each height checked below.
    lua_State* other = lua_newthread(L());
    lua_pushinteger(other, 1);
    lua_pushinteger(other, 2);
    lua_pushinteger(other, 3);
    // Moves the top two values and keeps their order: 1 stays behind, while 2 and 3 arrive in
    // slots 2 and 3.
    ScriptManager::MoveValues(other, L(), 2);
    EXPECT_EQ(lua_gettop(other), 1);
    ASSERT_EQ(lua_gettop(L()), 3);
    EXPECT_EQ(lua_tointeger(L(), 2), 2);
    EXPECT_EQ(lua_tointeger(L(), 3), 3);
    // Five are asked for but one is left, so one is moved and the main stack grows from 3 to 4.
    ScriptManager::MoveValues(other, L(), 5);
    EXPECT_EQ(lua_gettop(other), 0);
    EXPECT_EQ(lua_gettop(L()), 4);
    // Moving within one state, or moving zero values, changes nothing.
    ScriptManager::MoveValues(L(), L(), 2);
    ScriptManager::MoveValues(L(), other, 0);
    EXPECT_EQ(lua_gettop(L()), 4);
    lua_settop(L(), 0);
}

TEST_F(ScriptCallsTest, WithoutAStateNothingIsCalled)
{
    // With the state closed, each call below must return its empty result or do nothing, without a
    // report. The reference 3 is never looked up, since no table is left to hold it.
    ScriptManager::Shutdown();
    EXPECT_FALSE(ScriptManager::FunctionExists("Note"));
    EXPECT_EQ(ScriptManager::ReferenceFunction("Note"), 0);
    ScriptManager::ExecuteFunction("Note");
    ScriptManager::CallFunctionNoThread("Note");
    ScriptManager::CallFunctionWithObjects("Note", {}, {});
    ScriptManager::CallReferenceWithString(3, "x");
    ScriptManager::ExecuteReferenceWithString(3, "x");
    ScriptManager::ExecuteReferenceWithStrings(3, "x", "y");
    ScriptManager::ReleaseReference(3);
    EXPECT_TRUE(ScriptManager::ExecuteCommand("return 1").IsEmpty());
    EXPECT_FALSE(ScriptManager::StartThreadFromText("return 1"));
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(ScriptCallsTest, ScriptStreamsAndDiagnostics)
{
    // The captured line carries the number given to the stream. The pieces are joined into one
    // line, and the newline that ends it is not kept.
    ScriptManager::OutputStream(2) << "out " << 1 << "\n";
    ScriptManager::ErrorStream(0) << "err\n";
    ScriptManager::ReportRuntimeError("bad thing");
    EXPECT_EQ(
        mCapture.Lines(),
        (Lines{{2, "ScriptOutput", "out 1"}, {0, "ScriptError", "err"}, {0, "", "*** LuaRuntimeError: bad thing"}}));

    // The trace has to be taken while the script is running, so a C function called from the
    // script stores it in a global to be read afterwards.
    lua_register(L(), "Dump", [](lua_State* L) {
        lua_pushstring(L, ScriptManager::DumpCallStack(L).c_str());
        lua_setfield(L, LUA_GLOBALSINDEX, "dump");
        return 0;
    });
    // The length, 43, must match the text exactly if the script is edited. The "=" makes Lua show
    // the chunk name as plain "stack".
    ASSERT_EQ(luaL_loadbuffer(L(), "local function inner()\n Dump()\nend\ninner()\n", 43, "=stack"), 0);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0);
    EXPECT_EQ(Eval("dump"), "\t0  Dump() [C]:-1\n\t1  inner() stack:2\n\t2  ?() stack:4\n");
    EXPECT_EQ(ScriptManager::DumpCallStack(L()), "");
}

} // namespace
} // namespace script_test
