/*
 * Runs triggers against a live Lua state to check which functions they call, with which arguments,
 * and that a callback may destroy what is being updated. SetUp starts the script runtime and
 * defines a Lua Note function that appends to a global log; Make builds an agent and publishes its
 * script object as a global of the same name. A test defines callbacks with Run, moves agents
 * about, calls Trigger::UpdateAll and reads the outcome with Log, which also empties the log. The
 * Lua state lives only between SetUp and TearDown.
 */
#include <gtest/gtest.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "scene/modules/Trigger.h"
#include "scene/requests/SceneScriptCalls.h"
#include "scene/tests/ModuleTestSupport.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"

namespace scene_test {
namespace {

// Destroys the named agent through its scene's deletion step.
int LuaKill(lua_State* L)
{
    // luaL_checkstring raises a Lua error when the argument is not a string. A name that finds no
    // agent is simply ignored, so a callback may ask for the same kill twice.
    Ptr<Agent> agent = Agent::FindAgent(Symbol(luaL_checkstring(L, 1)));
    if (agent) {
        Scene* scene = agent->GetScene();
        scene->DestroyAgent(agent);
        // The deletion is carried out here and not left for later, so the agent goes while the
        // trigger's callback is still running.
        scene->ProcessAgentDeletions();
    }
    return 0;
}

int LuaRemoveAllScenes(lua_State*)
{
    Scene::RemoveAll();
    return 0;
}

// Triggers calling real Lua functions on a live script state.
class TriggerScriptTest : public ModuleAgentTest {
protected:
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        // The preferences are in place before the script runtime starts.
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandleObjectInfo();
        // A fatal failure here makes GoogleTest skip the test body; TearDown still runs.
        ASSERT_TRUE(ScriptManager::Initialize());
        lua_register(L(), "Kill", &LuaKill);
        lua_register(L(), "RemoveAllScenes", &LuaRemoveAllScenes);
        Run("log = ''\n"
            "function Note(text) log = log .. text .. ';' end");
    }

    void TearDown() override
    {
        // The reverse of SetUp: the script runtime goes before the engine support that the base
        // fixture provides.
        ScriptManager::Shutdown();
        ModuleAgentTest::TearDown();
    }

    static lua_State* L() { return ScriptManager::GetState(); }

    // Loads and runs a chunk with no arguments and no results. The assertions return from this
    // helper only, so a test goes on after a failed chunk, though it is marked as failed.
    static void Run(const char* chunk)
    {
        ASSERT_EQ(luaL_loadstring(L(), chunk), 0);
        ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
    }

    static std::string Log()
    {
        lua_getglobal(L(), "log");
        // Copied before the pop, because Lua may collect the string once it has left the stack.
        std::string text = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        Run("log = ''");
        return text;
    }

    // The agent's script object as the global of its name.
    static void Publish(Agent& agent)
    {
        // The push leaves the object on the stack and lua_setglobal takes it off again. This
        // global is what lets a Lua callback write a == Guard.
        ScriptManager::GetAgentScriptObject(&agent)->PushToLua(L(), false);
        lua_setglobal(L(), agent.GetName().c_str());
    }

    // The callback and target keys are written before the set-up that reads them. Publishing comes
    // last, and the agent's name must be a valid Lua identifier for the chunks to use it.
    Agent& Make(Scene& scene, const char* name, AgentModules::Module module, const char* entered = "",
                const char* target = "")
    {
        Ptr<Agent> agent = MakeModuleAgent(scene, name, {module});
        PropertySet* keys = agent->GetSceneProperties().GetObject();
        keys->SetKeyValue(Symbol("Trigger Entered Callback"), String(entered), true);
        keys->SetKeyValue(Symbol("Trigger Target Name"), String(target), true);
        scene.AddAgentInfo(String(name), Handle<PropertySet>(), Vector3(), Quaternion(), false)->mpAgent = agent;
        Agent::SetupPendingAgents();
        Publish(*agent);
        return *agent;
    }

    AgentTypeSeam mAgentType{mSeams.mScenes};
    // The real calls into the script runtime, not the recorder.
    ScopedSwap<SceneScriptCalls> mRealCalls{nullptr};
};

// Three call shapes: a trigger with a callback gets the walker and itself, one with a target name
// gets itself alone, and one without a callback calls the function named walker + "Entered" +
// trigger, here GuardEnteredHall, with no arguments. The triggers stand at x = 0, 5 and -5, so
// Guard enters one at a time.
TEST_F(TriggerScriptTest, FunctionsReceiveTheAgentsInTheirShapes)
{
    Run("function OnEnter(a, b, c) Note(tostring(a == Guard) .. ',' .. tostring(b == Gate) .. ',' .. type(c)) end\n"
        "function OnTarget(a, b) Note(tostring(a == Post) .. ',' .. type(b)) end\n"
        "function GuardEnteredHall(...) Note('default ' .. select('#', ...)) end");
    Scene& scene = NewScene("A.scene");
    scene.Initialize();
    Make(scene, "Gate", AgentModules::eTrigger, "OnEnter");
    Make(scene, "Post", AgentModules::eTrigger, "OnTarget", "Guard");
    Make(scene, "Hall", AgentModules::eTrigger);
    Agent& guard = Make(scene, "Guard", AgentModules::eSelectable);
    guard.GetNode()->SetLocalPosition(Vector3(0, 0.1f, 0));
    Agent::FindAgent(Symbol("Post"))->GetNode()->SetLocalPosition(Vector3(5, 0, 0));
    Agent::FindAgent(Symbol("Hall"))->GetNode()->SetLocalPosition(Vector3(-5, 0, 0));
    Trigger::UpdateAll();
    EXPECT_EQ(Log(), "true,true,nil;");

    guard.GetNode()->SetLocalPosition(Vector3(5, 0.1f, 0));
    Trigger::UpdateAll();
    EXPECT_EQ(Log(), "true,nil;");
    guard.GetNode()->SetLocalPosition(Vector3(-5, 0.1f, 0));
    Trigger::UpdateAll();
    EXPECT_EQ(Log(), "default 0;");
}

TEST_F(TriggerScriptTest, ACallbackMayEndItsOwnTriggerOrEveryScene)
{
    Run("function KillGate(walker, gate) Note('kill'); Kill('Gate') end\n"
        "function RemoveAll(walker, gate) Note('remove'); RemoveAllScenes() end");
    for (const char* callback : {"KillGate", "RemoveAll"}) {
        Scene& scene = NewScene(callback);
        scene.Initialize();
        Make(scene, "Gate", AgentModules::eTrigger, callback);
        Make(scene, "Arch", AgentModules::eTrigger, callback);
        for (const char* name : {"Guard", "Cook", "Maid"})
            Make(scene, name, AgentModules::eSelectable);
        // Two triggers and three walkers at one spot give several entries in a single update, so
        // the walk must survive losing agents halfway. The second update runs over whatever the
        // callbacks left. After the first one the scene reference may be dead and is not used
        // again.
        Trigger::UpdateAll();
        Trigger::UpdateAll();
        EXPECT_NE(Log(), "") << callback;
        Scene::RemoveAll();
        EXPECT_EQ(Trigger::GetList().GetCount(), 0) << callback;
    }
}

} // namespace
} // namespace scene_test
