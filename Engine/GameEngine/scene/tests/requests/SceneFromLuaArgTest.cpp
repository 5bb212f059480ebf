/*
 * Checks how a value on the Lua stack is turned into a scene. An agent's script object, a name and
 * a scene handle each give the scene, while a property set handle, nil, a plain table and an
 * unused index give null. The test pushes six values and reads them by stack index, with a seam
 * supplying the agent description. Captured lines are compared too, so it also fixes which
 * failures are silent.
 */
#include "scene/requests/SceneFromLuaArg.h"
#include "lua.h"
#include "scene/agents/Agent.h"
#include "scene/tests/SceneScriptTestSupport.h"
#include "script/ScriptManager.h"
#include "script/values/HandleFromLuaArg.h"
#include "shell/seams/SceneSeam.h"

using scene_test::Lines;
using scene_test::SceneScriptTestBase;

namespace {

// An agent type of the test's own, so the reader is checked by the seam's answer alone.
struct AgentTag {
    static const char* GetMetaTypeName() { return "Agent"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// The cow's script object is made with this same description, so the description pushed and the
// one the seam answers with agree.
class TaggedAgents : public SceneSeam {
public:
    MetaClassDescription* GetAgentDescription() override { return GetMetaClassDescription<AgentTag>(); }
};

// Scenes over a live script state.
class SceneFromLuaArgTest : public SceneScriptTestBase {
protected:
    TaggedAgents mAgents;
    // Declared after mAgents because it holds its address; destruction in reverse order ends the
    // scope before the seam object goes.
    ScopedSeam<SceneSeam> mAgentScope{&mAgents};
};

TEST_F(SceneFromLuaArgTest, NamesHandlesAndAgentsGiveTheirScene)
{
    Scene& farm = NewScene("farm.scene");
    Ptr<Agent> cow = Agent::Create("Cow", Ptr<Scene>(&farm));
    ASSERT_TRUE(cow);
    ScriptManager::GetOrCreateScriptObject(cow.get(), GetMetaClassDescription<AgentTag>())->PushToLua(L(), false);
    lua_pushstring(L(), "Farm.lua");                                 // 2
    ScriptManager::PushHandle(L(), farm.GetHandle());                // 3
    ScriptManager::PushHandle(L(), NewSet("farm.prop").GetHandle()); // 4
    lua_pushnil(L());                                                // 5
    lua_newtable(L());                                               // 6

    EXPECT_EQ(GetSceneFromLuaArg(L(), 1).get(), &farm);
    EXPECT_EQ(GetSceneFromLuaArg(L(), 2).get(), &farm); // asked as "farm.scene"
    EXPECT_EQ(GetSceneFromLuaArg(L(), 3).get(), &farm);
    // By default the name's .lua ending becomes .scene; with nullptr as third argument "Farm.lua"
    // is only lowercased.
    EXPECT_EQ(GetHandleFromLuaArg<Scene>(L(), 2).GetObjectName(), "farm.scene");
    EXPECT_EQ(GetHandleFromLuaArg<Scene>(L(), 2, nullptr).GetObjectName(), "farm.lua");
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // A handle to another type and nil fail silently; the table at 6 and the unused index 7 each
    // log a line.
    EXPECT_FALSE(GetSceneFromLuaArg(L(), 4));
    EXPECT_FALSE(GetSceneFromLuaArg(L(), 5));
    EXPECT_FALSE(GetSceneFromLuaArg(L(), 6));
    EXPECT_FALSE(GetSceneFromLuaArg(L(), 7));
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 6 is not a valid Z6 object! (no script object)"},
                     {0, "ScriptError", ": Parameter at index 7 is not a valid Z6 object! (no table)"}}));
    // The failed reads must leave the stack as it was, with just the six pushed values.
    EXPECT_EQ(lua_gettop(L()), 6);
    lua_settop(L(), 0);
    // The script object is looked up by the agent's address, so it goes before the agent is
    // destroyed.
    delete ScriptManager::LookupScriptObject(cow.get());
    Agent::DestroyAgent(cow);
}

} // namespace
