/*
 * Tests script functions held by the engine as references: comparing and calling them, taking them
 * from a stack, and using them as callbacks on property keys. The script function note records the
 * number and values of its arguments in a list, which a test reads back to see which calls
 * happened. Key callbacks do not run when a key is set but when the pending callbacks are updated.
 * A property set owns the callbacks added to it, and their number is followed through their memory
 * pool so that leaks show up.
 */
#include <memory>
#include <string>

#include "core/memory/TypeBlockPool.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "script/tests/ValueBridgeTestSupport.h"
#include "script/values/LUAFunction.h"
#include "script/values/LUAPropertyKeyCallback.h"

namespace script_test {
namespace {

// Every live block in the pool is one callback, so used bytes divided by the block size gives
// their number. Callbacks that a test declares as locals do not come from the pool and are not
// counted.
size_t LiveKeyCallbacks()
{
    BlockPool& pool = TypeBlockPool<LUAPropertyKeyCallback>::Get();
    return pool.GetUsedBytes() / pool.GetBlockSize();
}

class ScriptFunctionReferenceTest : public ValueBridgeTest {
protected:
    void SetUp() override
    {
        ValueBridgeTest::SetUp();
        // Taken before the test adds any callback, so that later checks compare against what was
        // already there.
        mBaseKeyCallbacks = LiveKeyCallbacks();
        // An entry reads count, colon, values: note('first') adds "1:first". The global alias
        // holds the same function value as first, not a second function.
        ASSERT_EQ(Run("seen = {} "
                      "function note(...) seen[#seen + 1] = select('#', ...) .. ':' .. table.concat({...}, ',') end "
                      "function first() note('first') end "
                      "alias = first "
                      "function second() note('second') end "
                      "function fail() local t = nil return t.x end "
                      "number = 5"),
                  "");
    }

    void TearDown() override
    {
        // Shutting down must free the key callbacks still attached to property sets, so the count
        // is compared after it and before the base class tears down the rest.
        ScriptManager::Shutdown();
        EXPECT_EQ(LiveKeyCallbacks(), mBaseKeyCallbacks);
        ValueBridgeTest::TearDown();
    }

    std::string Seen() { return Eval("table.concat(seen, ' ')"); }

    // A key callback on the key, registered as the script function that
    // registers one does it; the set owns it.
    LUAPropertyKeyCallback* AddKeyCallback(PropertySet& set, const char* key, const char* function)
    {
        // Must come from new, since the set frees it later. The caller may use the returned
        // pointer only while the callback is still attached.
        auto* callback = new LUAPropertyKeyCallback;
        callback->SetFunctionName(function);
        callback->SetKey(Symbol(key), &set, set.GetKeyMetaClassDescription(Symbol(key)));
        EXPECT_TRUE(set.AddKeyCallback(Symbol(key), callback));
        return callback;
    }

    size_t mBaseKeyCallbacks = 0;
};

TEST_F(ScriptFunctionReferenceTest, CallbacksOfOneFunctionAreEqual)
{
    LUAFunction first("first");
    LUAFunction again("first");
    LUAFunction alias("alias");
    LUAFunction second("second");
    LUAFunction none("undefined");
    LUAFunction empty;
    // Two references to one function have different numbers, so equality has to compare the
    // functions behind them. That also makes alias equal to first.
    EXPECT_NE(first.GetReference(), again.GetReference());
    EXPECT_TRUE(first.IsEqual(&again));
    EXPECT_TRUE(first.IsEqual(&alias));
    EXPECT_FALSE(first.IsEqual(&second));
    EXPECT_EQ(none.GetReference(), -1);
    EXPECT_EQ(empty.GetReference(), -1);
    // An undefined name and no name both end up without a reference, and two callbacks without one
    // count as equal.
    EXPECT_TRUE(none.IsEqual(&empty));
    EXPECT_EQ(first.GetCallForm(), 16);
    EXPECT_EQ(first.GetArgumentDescription(), GetMetaClassDescription<LUAFunction>());

    // Key callbacks also compare key and set.
    PropertySet& set = NewSet("a.prop");
    LUAPropertyKeyCallback onA;
    LUAPropertyKeyCallback onAToo;
    LUAPropertyKeyCallback onB;
    for (LUAPropertyKeyCallback* callback : {&onA, &onAToo, &onB})
        callback->SetFunctionName("first");
    // The value type is not part of the comparison: onA has int and onAToo has none, yet they are
    // equal. A key callback never equals the plain function callback here, although both name
    // first.
    onA.SetKey(Symbol("a"), &set, GetMetaClassDescription<int>());
    onAToo.SetKey(Symbol("a"), &set, nullptr);
    onB.SetKey(Symbol("b"), &set, nullptr);
    EXPECT_TRUE(onA.IsEqual(&onAToo));
    EXPECT_FALSE(onA.IsEqual(&onB));
    EXPECT_FALSE(onA.IsEqual(&first));
    EXPECT_EQ(onA.GetArgumentDescription(), GetMetaClassDescription<int>());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptFunctionReferenceTest, CallsPassTheValueAsTheScriptSeesIt)
{
    // Each value arrives as one argument in its script form. The vector (1, 2, 3) comes as a table
    // with x and z and logs "1/3"; a null value still counts as one argument, nil.
    ASSERT_EQ(Run("function f(v) note(type(v) == 'table' and v.x .. '/' .. v.z or tostring(v)) end"), "");
    LUAFunction f("f");
    int number = 7;
    Vector3 v(1, 2, 3);
    String text("hi");
    f.Call(&number, GetMetaClassDescription<int>());
    f.Call(&v, GetMetaClassDescription<Vector3>());
    f.Call(&text, GetMetaClassDescription<String>());
    f.Call(nullptr, nullptr);
    LUAFunction("first").CallWithoutArguments();
    EXPECT_EQ(Seen(), "1:7 1:1/3 1:hi 1:nil 1:first");
    EXPECT_EQ(lua_gettop(L()), 0);

    // The value the global had when it was named; failures are silent.
    ASSERT_EQ(Run("f = second seen = {}"), "");
    // The reference was taken when f was named, so giving the global a new function does not
    // redirect it, and the entry is "1:7" again.
    f.Call(&number, GetMetaClassDescription<int>());
    LUAFunction("fail").Call(&number, GetMetaClassDescription<int>());
    LUAFunction("number").Call(&number, GetMetaClassDescription<int>());
    LUAFunction("undefined").Call(&number, GetMetaClassDescription<int>());
    EXPECT_EQ(Seen(), "1:7");
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // Released, it calls nothing; named again, it calls the new function.
    f.ReleaseReference();
    f.Call(&number, GetMetaClassDescription<int>());
    f.SetFunctionName("second");
    f.Call(&number, GetMetaClassDescription<int>());
    EXPECT_EQ(Seen(), "1:7 1:second");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptFunctionReferenceTest, FunctionsAreTakenFromAnyStack)
{
    lua_getfield(L(), LUA_GLOBALSINDEX, "second");
    lua_getfield(L(), LUA_GLOBALSINDEX, "first");
    // Hands over the value on top of the main state.
    LUAFunction fromMain(1);
    // The reference is to slot 1, so it holds second. The value that left the stack is first, and
    // slot 1 is used again further down.
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(fromMain.IsEqual(std::make_unique<LUAFunction>("second").get()));

    lua_State* thread = lua_newthread(L());
    lua_getfield(thread, LUA_GLOBALSINDEX, "first");
    LUAFunction fromThread(thread, -1);
    // Taken from a given state, the value stays on that stack. References from a coroutine and
    // from the main state can be compared because both share one Lua universe.
    EXPECT_EQ(lua_gettop(thread), 1);
    EXPECT_TRUE(fromThread.IsEqual(std::make_unique<LUAFunction>("first").get()));
    // Taking another value drops the first reference.
    const int ref = fromThread.GetReference();
    fromThread.ReferenceFromStack(L(), 1);
    EXPECT_TRUE(fromThread.IsEqual(&fromMain));
    EXPECT_EQ(fromThread.GetReference(), ref); // the freed key is taken again
    lua_settop(L(), 0);
}

TEST_F(ScriptFunctionReferenceTest, KeyCallbacksSeeTheValueWhenTheyRun)
{
    // The key is set as "score" but compares equal to 'SCORE' in the script, so the entry begins
    // with true.
    ASSERT_EQ(Run("function onScore(key, value) note(tostring(key == 'SCORE'), value) end"), "");
    PropertySet& set = NewSet("game.prop");
    set.SetKeyValue(Symbol("score"), 1, true);
    // Flushes the first change before the callback is attached, so that only later changes can
    // reach it.
    PropertySet::UpdateAllPendingCallbacks();
    AddKeyCallback(set, "score", "onScore");

    // Two changes before one update give one call, which sees the value at that time: "2:true,3",
    // with no entry for 2.
    set.SetKeyValue(Symbol("score"), 2, true);
    set.SetKeyValue(Symbol("score"), 3, true);
    EXPECT_EQ(Seen(), "");
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(Seen(), "2:true,3");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptFunctionReferenceTest, ReleaseAllEmptiesEveryKeyCallbackList)
{
    PropertySet& a = NewSet("a.prop");
    PropertySet& b = NewSet("b.prop");
    a.SetKeyValue(Symbol("k"), 1, true);
    b.SetKeyValue(Symbol("k"), 1, true);
    const int live = LUAFunction::GetLiveList().GetCount();
    LUAFunction plain("first");
    LUAPropertyKeyCallback* onA = AddKeyCallback(a, "k", "first");
    // Adding the same function again is not merged with the first; it makes a callback of its own,
    // hence three in the pool.
    AddKeyCallback(a, "k", "first"); // the same function again
    AddKeyCallback(b, "k", "second");
    EXPECT_EQ(LiveKeyCallbacks(), mBaseKeyCallbacks + 3);
    EXPECT_TRUE(a.HasKeyCallback(Symbol("k"), onA));

    LUAFunction::ReleaseAll();
    EXPECT_EQ(plain.GetReference(), -1);
    // The three key callbacks are deleted, but plain belongs to this test: it stays in the live
    // list and only loses its reference.
    EXPECT_EQ(LUAFunction::GetLiveList().GetCount(), live + 1);
    EXPECT_EQ(LUAFunction::GetLiveList().GetTail(), &plain);
    EXPECT_EQ(LiveKeyCallbacks(), mBaseKeyCallbacks);
    a.SetKeyValue(Symbol("k"), 2, true);
    b.SetKeyValue(Symbol("k"), 2, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(Seen(), "");
}

TEST_F(ScriptFunctionReferenceTest, ACallbackMayReleaseItselfWhileItRuns)
{
    PropertySet& set = NewSet("a.prop");
    set.SetKeyValue(Symbol("k"), 1, true);
    ASSERT_EQ(Run("function once(key, value) note('once') ReleaseMe() end"), "");
    // Static because a Lua C function cannot be a lambda that captures. The pointer must not be
    // used once the callback has released itself.
    static LUAPropertyKeyCallback* sCallback = nullptr;
    lua_register(L(), "ReleaseMe", [](lua_State*) {
        sCallback->ReleaseReference();
        return 0;
    });
    sCallback = AddKeyCallback(set, "k", "once");
    // The first update runs the callback, which releases itself in the middle of its own call. The
    // second change then finds nothing to call, and the object has gone back to the pool.
    set.SetKeyValue(Symbol("k"), 2, true);
    PropertySet::UpdateAllPendingCallbacks();
    set.SetKeyValue(Symbol("k"), 3, true);
    PropertySet::UpdateAllPendingCallbacks();
    EXPECT_EQ(Seen(), "1:once");
    EXPECT_EQ(LiveKeyCallbacks(), mBaseKeyCallbacks);
}

TEST_F(ScriptFunctionReferenceTest, TheEnginesShutdownCallbackTakesNoArguments)
{
    EngineInstallWithTypes<EngineLibrary::eScript> engine;
    ScriptRuntimeSeam& runtime = ScriptRuntimeSeam::Get();
    ASSERT_EQ(Run("function count(...) note(select('#', ...)) end"), "");
    // The script passes its argument count to note, so "1:0" means one recorded value, which is
    // zero arguments.
    runtime.SetShutdownCallback("count");
    runtime.CallShutdownCallback();
    EXPECT_EQ(Seen(), "1:0");
    // Released with every other function before the state closes.
    runtime.LUAFunctionReleaseAll();
    runtime.CallShutdownCallback();
    EXPECT_EQ(Seen(), "1:0");

    runtime.LuaPushNil();
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_TRUE(lua_isnil(L(), 1));
    lua_settop(L(), 0);
}

} // namespace
} // namespace script_test
