/*
 * Checks how input events reach script handlers, called either as a plain function or as a method
 * of an attached table. Each test takes references to script globals, fires events through
 * ScriptManager and reads back what the handlers stored in `got`. The stack height and console
 * capture show that a call leaves nothing behind and reports nothing.
 */
#include <string>

#include "lauxlib.h"
#include "script/tests/ValueBridgeTestSupport.h"

namespace script_test {
namespace {

// Handlers write what they received into `got`.
class InputEventTest : public ValueBridgeTest {
protected:
    void SetUp() override
    {
        ValueBridgeTest::SetUp();
        lua_register(L(), "Sleep", &SleepBinding);
        // The sixth field describe writes is true when the event carries an agent table with a
        // __ScriptObject entry. menu and hud share one OnKey, so the name in front of the text
        // shows which table was passed as self.
        ASSERT_EQ(Run("got = {} "
                      "function describe(e) "
                      "  return e.code .. ' ' .. e.type .. ' ' .. e.x .. ' ' .. e.y .. ' ' .. e.controller .. ' ' .. "
                      "    tostring(e.agent ~= nil and e.agent.__ScriptObject ~= nil) .. ' [' .. e.agentName .. ']' "
                      "end "
                      "function onKey(e) got[#got + 1] = describe(e) end "
                      "function onSlowKey(e) got[#got + 1] = 'before' Sleep(1) got[#got + 1] = 'after' end "
                      "menu = {name = 'menu'} hud = {name = 'hud'} "
                      "function menu:OnKey(e) got[#got + 1] = self.name .. ' ' .. describe(e) self.last = e end "
                      "hud.OnKey = menu.OnKey"),
                  "");
    }

    int Reference(const char* global)
    {
        // TakeReference pops the global that was just pushed, so the stack is level again.
        lua_getfield(L(), LUA_GLOBALSINDEX, global);
        return ScriptManager::TakeReference(L());
    }

    std::string Got() { return Eval("table.concat(got, ' | ')"); }
};

TEST_F(InputEventTest, FunctionsReceiveTheEventTable)
{
    FakeAgent& agent = MakeAgent();
    agent.mName = "Guybrush";
    const int onKey = Reference("onKey");
    ScriptManager::CallInputEventFunction(L(), onKey, 65, 2, 1.5f, -3, Ptr<Agent>(agent.AsAgent()), 1);
    ScriptManager::CallInputEventFunction(L(), onKey, 768, 0, 10, 20, Ptr<Agent>(), 2);
    // The second event has no agent: its flag is false and its agentName is an empty string, not
    // nil, which would make the concatenation raise.
    EXPECT_EQ(Got(), "65 2 1.5 -3 1 true [Guybrush] | 768 0 10 20 2 false []");
    // The agent is the script's usual table for it.
    ASSERT_EQ(Run("got = {} function onKey(e) agentEvent = e end"), "");
    // Referenced anew because onKey now names another function; the earlier reference still holds
    // the old one.
    ScriptManager::CallInputEventFunction(L(), Reference("onKey"), 65, 2, 0, 0, Ptr<Agent>(agent.AsAgent()), 0);
    ScriptManager::GetAgentScriptObject(agent.AsAgent())->PushToLua(L(), false);
    SetGlobal("agentTable");
    EXPECT_EQ(Eval("rawequal(agentEvent.agent, agentTable)"), "true");
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(InputEventTest, EachAttachedTableGetsItsOwnMethodCall)
{
    const int menu = Reference("menu");
    const int hud = Reference("hud");
    ScriptManager::CallInputEventMethod(L(), 13, 1, 4, 5, Ptr<Agent>(), 0, menu, "OnKey");
    ScriptManager::CallInputEventMethod(L(), 13, 1, 4, 5, Ptr<Agent>(), 0, hud, "OnKey");
    EXPECT_EQ(Got(), "menu 13 1 4 5 0 false [] | hud 13 1 4 5 0 false []");
    // Both handlers kept their event in self.last, so this shows that each call builds its own
    // table.
    EXPECT_EQ(Eval("rawequal(menu.last, hud.last)"), "false");
    EXPECT_EQ(lua_gettop(L()), 0);

    // A missing method or a value that is no function runs nothing, silently.
    ScriptManager::CallInputEventMethod(L(), 13, 1, 4, 5, Ptr<Agent>(), 0, menu, "Missing");
    // "name" exists in menu but holds a string; the next call passes a table where a function is
    // expected.
    ScriptManager::CallInputEventMethod(L(), 13, 1, 4, 5, Ptr<Agent>(), 0, menu, "name");
    ScriptManager::CallInputEventFunction(L(), Reference("menu"), 13, 1, 4, 5, Ptr<Agent>(), 0);
    EXPECT_EQ(Eval("#got"), "2");
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(InputEventTest, HandlersRunAsScriptThreads)
{
    ScriptManager::CallInputEventFunction(L(), Reference("onSlowKey"), 32, 1, 0, 0, Ptr<Agent>(), 0);
    // The handler has stopped inside Sleep(1), and the call has already returned with an empty
    // stack.
    EXPECT_EQ(Got(), "before");
    EXPECT_EQ(lua_gettop(L()), 0);
    ScriptManager::UpdateThreads(0.5f);
    EXPECT_EQ(Got(), "before");
    // 0.5 and 0.6 add up to 1.1 seconds, past the one second asked for, so the thread resumes and
    // writes its second entry.
    ScriptManager::UpdateThreads(0.6f);
    EXPECT_EQ(Got(), "before | after");
}

} // namespace
} // namespace script_test
