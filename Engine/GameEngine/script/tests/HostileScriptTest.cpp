// What a game script must not be able to do to the engine: corrupt its
// references, forge its userdata, end the process or starve it of memory.
// Each case leaves the state working and shuts down normally.

#include <string>

#include "core/math/Vector3.h"
#include "script/ScriptManagerInternals.h"
#include "script/tests/ScriptObjectTestSupport.h"

namespace script_test {
namespace {

class HostileScriptTest : public ScriptObjectTest {
protected:
    void TearDown() override
    {
        ScriptManager::SetLuaMemoryBudget(0);
        ScriptObjectTest::TearDown();
    }

    // A vector pushed by the engine, read back by a script.
    std::string PushedVector()
    {
        ScriptManager::PushVector3(L(), Vector3(1.0f, 2.0f, 3.0f));
        SetGlobal("v");
        return Eval("v.x .. ',' .. v.y .. ',' .. v.z");
    }

    bool HasLine(const std::string& channel, const std::string& part)
    {
        for (const auto& line : mCapture.Lines())
            if (line.channel == channel && line.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(HostileScriptTest, OverwrittenReferenceSlotsAreCheckedBeforeUse)
{
    TestObject& object = MakeObject();
    PushTwin(ScriptManager::GetOrCreateScriptObject(&object, GetMetaClassDescription<TestObject>()), "obj");
    // Every numeric global the engine holds, and the free-list key, become junk.
    ASSERT_EQ(Run("for k in pairs(_G) do if type(k) == 'number' then _G[k] = 'x' end end _G[0] = 'x'"), "");

    EXPECT_EQ(PushedVector(), "1,2,3");
    // The object's table was replaced: it gets a new one, not the string.
    ScriptManager::GetOrCreateScriptObject(&object, GetMetaClassDescription<TestObject>())->PushToLua(L(), true);
    EXPECT_EQ(lua_type(L(), -1), LUA_TTABLE);
    lua_settop(L(), 0);
    // No metatable, no call: a thread cannot start, a collected twin waits.
    CollectedObject& collected = MakeCollected();
    ScriptManager::GetOrCreateScriptObject(&collected, GetMetaClassDescription<CollectedObject>())
        ->PushToLua(L(), false);
    lua_settop(L(), 0);
    EXPECT_EQ(ScriptManager::ExecuteCommand("return 1").GetSize(), 0);
    ScriptManager::CollectGarbage(1);
    EXPECT_TRUE(HasLine("ScriptError", "a script has replaced it."));
    EXPECT_EQ(Eval("1 + 1"), "2");
}

// A script that keeps a table and overwrites its slot: the object's next
// table shares the kept one's cell, and both are emptied when the object goes.
TEST_F(HostileScriptTest, ATableKeptPastItsSlotIsEmptiedWhenItsObjectGoes)
{
    TestObject& object = MakeObject();
    Ptr<ScriptObject> twin = ScriptManager::GetOrCreateScriptObject(&object, GetMetaClassDescription<TestObject>());
    PushTwin(twin, "obj");
    ASSERT_EQ(Run("keep = obj for k, v in pairs(_G) do if v == obj and type(k) == 'number' then _G[k] = 'x' end end"),
              "");
    PushTwin(twin, "again");
    EXPECT_EQ(Eval("rawequal(keep, again)"), "false");
    EXPECT_EQ(Eval("rawequal(keep.__ScriptObject, again.__ScriptObject)"), "true");
    ScriptObject* raw = twin.get();
    twin.reset();
    delete raw;
    for (const char* global : {"keep", "again"}) {
        lua_getfield(L(), LUA_GLOBALSINDEX, global);
        EXPECT_FALSE(ScriptManager::GetScriptObjectParam(L(), 1, true)) << global;
        lua_settop(L(), 0);
    }
    EXPECT_EQ(Run("print(keep, again)"), "");
}

TEST_F(HostileScriptTest, AFreeListKeyFromAScriptHandsOutNoSlotTwice)
{
    // luaL_ref would take 5 (the interned key "z") for its next reference.
    ASSERT_EQ(Run("_G[0] = 5"), "");
    TestObject& object = MakeObject();
    PushTwin(ScriptManager::GetOrCreateScriptObject(&object, GetMetaClassDescription<TestObject>()), "obj");
    const int ref = ScriptManager::ReferenceFunction("print");
    EXPECT_NE(ref, 5);
    EXPECT_EQ(PushedVector(), "1,2,3");
    ScriptManager::ReleaseReference(ref);
    ScriptManager::ReleaseReference(ref);
    // A slot released twice is handed out once.
    const int first = ScriptManager::ReferenceFunction("print");
    const int second = ScriptManager::ReferenceFunction("tostring");
    EXPECT_NE(first, second);
    ScriptManager::ReleaseReference(first);
    ScriptManager::ReleaseReference(second);
}

TEST_F(HostileScriptTest, NoFileHandleCanBeForgedAndNoHookSet)
{
    EXPECT_NE(Run("local p = newproxy(io.stdout) p:write('forged')").find("attempt to index"), std::string::npos);
    EXPECT_EQ(Run("debug.sethook(function() error('stop') end, '', 1)"), "");
    EXPECT_EQ(Eval("debug.getregistry"), Eval("debug.getregistry"));
    ASSERT_EQ(Run("registry = debug.getregistry()"), "");
    EXPECT_EQ(Eval("registry"), "nil");
    EXPECT_EQ(Eval("require('debug').setmetatable"), Eval("debug.setmetatable"));
    EXPECT_EQ(Eval("type(debug.traceback('x'))"), "string");
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "newproxy is not available to scripts."},
                                       {0, "ScriptError", "debug.sethook is not available to scripts."},
                                       {0, "ScriptError", "debug.getregistry is not available to scripts."}}));
    // Threads still run.
    EXPECT_EQ(ScriptManager::ExecuteCommand("return 7")[0], "7");
}

TEST_F(HostileScriptTest, FailingFinalisersAreReportedAndTheEngineGoesOn)
{
    // The collector's metatable is in reach through its reference slot.
    // (The engine's `error` prints and returns; indexing nil raises.)
    const char* const finalisers[] = {"function() local t = nil return t.boom end", "function() coroutine.yield() end"};
    for (const char* finaliser : finalisers) {
        ASSERT_EQ(Run(std::string("for k, v in pairs(_G) do if type(k) == 'number' and type(v) == 'table' and "
                                  "rawget(v, '__gc') then v.__gc = ") +
                      finaliser + " end end"),
                  "");
        for (int i = 0; i < 3; ++i) {
            ScriptManager::GetOrCreateScriptObject(&MakeCollected(), GetMetaClassDescription<CollectedObject>())
                ->PushToLua(L(), false);
            lua_settop(L(), 0);
        }
        // A full collection, as a scene open makes one.
        ScriptManager::CollectGarbage(1);
        EXPECT_TRUE(HasLine("ScriptError", "Lua finaliser: ")) << finaliser;
        mCapture.Clear();
        // A collection step that the engine's own pushes set off, outside any call.
        ScriptManager::GetOrCreateScriptObject(&MakeCollected(), GetMetaClassDescription<CollectedObject>())
            ->PushToLua(L(), false);
        lua_settop(L(), 0);
        for (int i = 0; i < 20000; ++i) {
            ScriptManager::PushVector3(L(), Vector3());
            lua_settop(L(), 0);
        }
        EXPECT_EQ(Eval("1 + 1"), "2");
    }
}

TEST_F(HostileScriptTest, ARaisingGlobalsMetatableDoesNotEndTheLoad)
{
    WriteScript("hostile.lua", "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})");
    EXPECT_TRUE(ScriptManager::DoLoad("hostile.lua"));
    EXPECT_TRUE(HasLine("ScriptError", "no global OnSetupAgent"));
    // Commands look loadstring up the same way.
    ASSERT_EQ(Run("rawset(_G, 'loadstring', nil)"), "");
    EXPECT_EQ(ScriptManager::ExecuteCommand("return 1")[0], "FAILED");
}

TEST_F(HostileScriptTest, ScriptMemoryIsCappedAtTheBudget)
{
    ScriptManager::SetLuaMemoryBudget(16 << 20);
    const char* const hogs[] = {
        "s = string.rep(string.rep('x', 1024), 4 * 1024 * 1024)", // 4 GiB
        "t = {} for i = 1, 1e9 do t[i] = i end",
    };
    for (const char* hog : hogs) {
        EXPECT_NE(Run(hog).find("not enough memory"), std::string::npos) << hog;
        // In a thread too: the thread fails, the engine goes on.
        ScriptManager::ExecuteCommand(hog);
        // Block sizes round up a little past what was asked for.
        EXPECT_LT(ScriptManagerInternals::Runtime().mLuaInMainHeap, (16 << 20) + (1 << 20));
    }
    // Held memory at the budget: the engine's own pushes outside any call
    // still succeed.
    EXPECT_NE(Run("keep = {} for i = 1, 1e9 do keep[i] = i end").find("not enough memory"), std::string::npos);
    for (int i = 0; i < 1000; ++i)
        ScriptManager::PushVector3(L(), Vector3());
    lua_settop(L(), 0);
    // The engine lets go of the hoard.
    for (const char* global : {"keep", "t", "s"}) {
        lua_pushnil(L());
        SetGlobal(global);
    }
    ScriptManager::CollectGarbage(1);
    EXPECT_EQ(Eval("#string.rep('x', 1000)"), "1000");
}

TEST_F(HostileScriptTest, MinusTwoToTheThirtyFirstIsAPlainKey)
{
    EXPECT_EQ(Eval("-2^31 == -2147483648"), "true");
    ASSERT_EQ(Run("t = {1, 2, 3} t[-2^31] = 'low' t[-2^31 + 256] = 'next'"), "");
    EXPECT_EQ(Eval("t[-2147483648]"), "low");
    EXPECT_EQ(Eval("t[-2^31 + 256]"), "next");
    EXPECT_EQ(Eval("#t .. t[1]"), "31");
}

} // namespace
} // namespace script_test
