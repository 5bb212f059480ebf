/*
 * Tests the helpers that carry engine objects across the Lua boundary in both directions, and the
 * queue that removes scenes later. The fixture keeps the agents a test makes and destroys them
 * before the base fixture is torn down. Tests either call a helper directly and inspect the stack,
 * or run script text through Results and compare the strings it returns. Log output is part of the
 * expected result, so mCapture is cleared once the setup is done.
 */
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

// The agent an argument names, as its name, or nil.
int AgentName(lua_State* L)
{
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 1);
    // Empties the stack only after the argument has been read, so the name or nil pushed next is
    // the sole value.
    lua_settop(L, 0);
    if (agent)
        lua_pushstring(L, agent->GetName().c_str());
    else
        lua_pushnil(L);
    return 1;
}

class ScriptFunctionHelpersTest : public ScriptFunctionTest {
protected:
    void TearDown() override
    {
        // Agents go first, while what the base fixture set up is still there.
        for (Ptr<Agent>& agent : mAgentsMade)
            Agent::DestroyAgent(agent);
        mAgentsMade.clear();
        ScriptFunctionTest::TearDown();
    }

    Ptr<Agent> MakeAgent(const char* name, Scene& scene)
    {
        Ptr<Agent> agent = Agent::Create(name, Ptr<Scene>(&scene));
        mAgentsMade.push_back(agent);
        return agent;
    }

    std::vector<Ptr<Agent>> mAgentsMade;
};

TEST_F(ScriptFunctionHelpersTest, AgentArgumentsByNameOrObject)
{
    Scene& farm = NewScene("farm.scene");
    Scene& dock = NewScene("dock.scene");
    const Ptr<Agent> cow = MakeAgent("Cow", farm);
    // Named so that the number 7, taken as the text "7", finds it. It stands in another scene than
    // Cow, so the lookup is not tied to one scene.
    const Ptr<Agent> seven = MakeAgent("7", dock);
    ASSERT_TRUE(cow && seven);
    mCapture.Clear();

    PushAgentToLua(L(), cow);                                       // 1
    lua_pushstring(L(), "cow");                                     // 2: names are not case-sensitive
    lua_pushnumber(L(), 7);                                         // 3: a number is taken as its text
    lua_pushstring(L(), "Horse");                                   // 4
    lua_pushnil(L());                                               // 5
    lua_pushboolean(L(), true);                                     // 6
    lua_newtable(L());                                              // 7
    PushHandleToLua(L(), farm.GetHandle());                         // 8: a handle of another resource type
    GetSceneScriptObject(Ptr<Scene>(&farm))->PushToLua(L(), false); // 9: another engine object
    PushAgentToLua(L(), Ptr<Agent>());                              // 10: nil
    const int top = lua_gettop(L());
    // One value per push, the nil agent included; the indexes in the table below rely on it.
    ASSERT_EQ(top, 10);

    // Only the boolean and the plain table log an error. An unknown name, nil and objects of
    // another type give a null agent silently when the helper is called directly like this.
    const struct {
        int mIndex;
        Agent* mpAgent;
        Lines mLines;
    } cases[] = {
        {1, cow.get(), {}},
        {2, cow.get(), {}},
        {3, seven.get(), {}},
        {4, nullptr, {}},
        {5, nullptr, {}},
        {6, nullptr, {{0, "ScriptError", ": Parameter at index 6 is not a valid Z6 object! (no table)"}}},
        {7, nullptr, {{0, "ScriptError", ": Parameter at index 7 is not a valid Z6 object! (no script object)"}}},
        {8, nullptr, {}},
        {9, nullptr, {}},
        {10, nullptr, {}},
    };
    for (const auto& c : cases) {
        mCapture.Clear();
        EXPECT_EQ(GetAgentFromLuaArg(L(), c.mIndex).get(), c.mpAgent) << c.mIndex;
        EXPECT_EQ(mCapture.Lines(), c.mLines) << c.mIndex;
        EXPECT_EQ(lua_gettop(L()), top);
    }
    // lua_tolstring turns a number into a string in its own stack slot, so a number still at index
    // 3 shows that the conversion was done elsewhere.
    EXPECT_EQ(lua_type(L(), 3), LUA_TNUMBER); // read from a copy
    lua_settop(L(), 0);

    // Inside a script thread a handle of another resource type is reported.
    lua_register(L(), "AgentName", &AgentName);
    PushHandleToLua(L(), farm.GetHandle());
    lua_setfield(L(), LUA_GLOBALSINDEX, "farmHandle");
    mCapture.Clear();
    // The lookup ignores case but the agent keeps its name as created, so 'COW' answers "Cow".
    EXPECT_EQ(Results("AgentName('COW'), AgentName(farmHandle)"), (Strings{"Cow", "nil"}));
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", ": ScriptObject is not of requested type."}}));
}

TEST_F(ScriptFunctionHelpersTest, HandlePushersAndTypeNames)
{
    Scene& farm = NewScene("farm.scene");
    const Ptr<Agent> cow = MakeAgent("Cow", farm);
    // An empty handle pushes nothing and returns 0. Otherwise the result is the stack index of the
    // pushed value: 1 on the empty stack here, 4 in the property-set test, where three values lie
    // below.
    EXPECT_EQ(PushHandleToLua(L(), HandleBase()), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_EQ(PushHandleToLua(L(), farm.GetHandle()), 1);
    lua_setfield(L(), LUA_GLOBALSINDEX, "farmHandle");
    PushAgentToLua(L(), cow);
    lua_setfield(L(), LUA_GLOBALSINDEX, "cow");
    GetSceneScriptObject(Ptr<Scene>(&farm))->PushToLua(L(), false);
    lua_setfield(L(), LUA_GLOBALSINDEX, "farm");
    // A null controller, unlike an empty handle, still pushes a nil.
    PushControllerToLua(L(), nullptr);
    EXPECT_EQ(lua_type(L(), -1), LUA_TNIL);
    lua_settop(L(), 0);
    mCapture.Clear();

    EXPECT_EQ(Results("TypeName(nil), TypeName({}), TypeName(farmHandle), TypeName(cow), TypeName(farm)"),
              (Strings{"nil", "table", "Handle<Scene>", "Agent", "Scene"}));
    EXPECT_EQ(
        Results(
            "TypeName(1), TypeName('x'), TypeName(true), TypeName(print), TypeName(coroutine.create(function() end))"),
        (Strings{"number", "string", "boolean", "function", "thread"}));
    EXPECT_EQ(Results("TypeName(StringToSymbol('x'))"), Strings{"Symbol"});
    EXPECT_EQ(mCapture.Lines(), Lines{});
    // A missing argument is not the same as nil: TypeName(nil) above logged nothing, this call
    // logs an error.
    EXPECT_EQ(Results("TypeName()"), Strings{""});
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no table)"}}));
    mCapture.Clear();

    EXPECT_EQ(Results("IsScriptObject(cow), IsScriptObject({}), IsScriptObject(5)"),
              (Strings{"true", "false", "false"}));
    EXPECT_EQ(Results("ValidateZ6Object(farmHandle), ValidateZ6Object(nil)"), (Strings{"true", "false"}));
    EXPECT_EQ(mCapture.Lines(), Lines{});
    EXPECT_EQ(Results("ValidateZ6Object(5)"), Strings{"false"});
    EXPECT_EQ(mCapture.Lines(),
              (Lines{{0, "ScriptError", ": Parameter at index 1 is not a valid Z6 object! (no table)"}}));
    mCapture.Clear();

    EXPECT_EQ(Results("SymbolToString(StringToSymbol('Cow')), StringToSymbol('Cow') == 'cow'"), (Strings{"", "true"}));
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ScriptFunctionHelpersTest, PropertySetHandlesPushTheirSetOrNil)
{
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    mpEngine->mObjCache.AddObject<PropertySet>("chars.prop", set);
    const Handle<PropertySet> loaded(set->GetHandleObjectInfo());
    // Has handle info although no such set can be loaded, which sets it apart from the empty
    // handle.
    const Handle<PropertySet> missing(
        ScriptManager::GetHandleByName("nowhere.prop", GetMetaClassDescription<PropertySet>()).GetHandleObjectInfo());
    ASSERT_TRUE(loaded.GetHandleObjectInfo() && missing.GetHandleObjectInfo());
    mCapture.Clear();

    // Exactly one value each: nil for no handle and for a set that cannot load.
    PushPropertySetHandleToLua(L(), Handle<PropertySet>());
    PushPropertySetHandleToLua(L(), missing);
    PushPropertySetHandleToLua(L(), loaded);
    ASSERT_EQ(lua_gettop(L()), 3);
    EXPECT_EQ(lua_type(L(), 1), LUA_TNIL);
    EXPECT_EQ(lua_type(L(), 2), LUA_TNIL);
    // The set's own handle object, which carries the property-set metatable.
    EXPECT_EQ(PushHandleToLua(L(), loaded), 4);
    // Raw equality ignores __eq, so both pushers must have given the very same Lua object.
    EXPECT_TRUE(lua_rawequal(L(), 3, 4));
    ASSERT_TRUE(lua_getmetatable(L(), 3));
    ScriptManager::PushReference(L(), ScriptManager::GetMetaTableRef(ScriptManager::ePropertySetMetaTable));
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_settop(L(), 0);
}

TEST_F(ScriptFunctionHelpersTest, QueuedSceneRemovalsLeaveInTheNextFrame)
{
    std::vector<std::string> names;
    // One more scene than the first capacity step of 10, so that the last request forces a second
    // growth.
    for (int i = 0; i < 11; ++i) {
        names.push_back("Room" + std::to_string(i) + ".scene");
        NewScene(names.back().c_str()).Initialize();
    }
    ASSERT_EQ(Scene::GetSceneList().GetCount(), 11);
    ClearPendingSceneRequests();
    ASSERT_EQ(GetPendingSceneRemovals().GetCapacity(), 0);
    mCapture.Clear();

    // Grows by its capacity, at least by 10.
    for (int i = 0; i < 10; ++i)
        QueueSceneRemoval(String(names[i]));
    EXPECT_EQ(GetPendingSceneRemovals().GetCapacity(), 10);
    QueueSceneRemoval(String("ROOM10.SCENE")); // names match without regard to case
    // Capacity 0 grows by the minimum to 10; the eleventh request then adds the current capacity,
    // 10 + 10 = 20.
    EXPECT_EQ(GetPendingSceneRemovals().GetCapacity(), 20);
    QueueSceneRemoval(String("Nowhere.scene")); // dropped without a line
    // Queuing alone removes no scene; ProcessPendingOpens below does.
    EXPECT_EQ(Scene::GetSceneList().GetCount(), 11);

    Scene::ProcessPendingOpens();
    EXPECT_EQ(Scene::GetSceneList().GetCount(), 0);
    EXPECT_TRUE(GetPendingSceneRemovals().IsEmpty());
    // The scene step's own collection before removals; nothing about the name.
    EXPECT_EQ(mCapture.Lines(), (Lines{{2, "", "Forcing full Lua garbage collection..."}}));
}

} // namespace
} // namespace scriptfunctions_test
