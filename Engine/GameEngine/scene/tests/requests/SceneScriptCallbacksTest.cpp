/*
 * Runs the scene request pipeline over a live Lua state, with callbacks and commands written as
 * Lua source. SetUp registers C functions that queue opens, adds and removals; a test runs a
 * script that defines callbacks and makes requests, then calls Scene::ProcessPendingOpens once per
 * frame. Scripts report through Note, and TakeLog returns the entries gathered since it was last
 * called. Because callbacks can call the same registered functions, requests made in the middle of
 * a frame are covered too.
 */
#include "lauxlib.h"
#include "lua.h"
#include "scene/requests/SceneFromLuaArg.h"
#include "scene/tests/SceneScriptTestSupport.h"

using scene_test::Lines;
using scene_test::SceneScriptTestBase;
using Names = std::vector<std::string>;

namespace {

// The script runtime's line for the full collection an open asks for.
const std::string kCollectionLine = "Forcing full Lua garbage collection...";

// What the game's SceneOpen, SceneAdd and SceneRemove do with their
// arguments once the names are made.
int LuaSceneOpen(lua_State* L)
{
    // Runs before the arguments are read, so a missing scene name raises its Lua error only after
    // the pre-open function was called.
    RunEngineOnScenePreOpen();
    SetPendingSceneOpen(luaL_checkstring(L, 1), luaL_optstring(L, 2, ""));
    return 0;
}

int LuaSceneAdd(lua_State* L)
{
    // A missing command becomes an empty string; a missing name raises a Lua error and nothing is
    // queued.
    QueueSceneAdd(luaL_checkstring(L, 1), luaL_optstring(L, 2, ""));
    return 0;
}

int LuaSceneRemove(lua_State* L)
{
    QueueSceneRemoval(luaL_checkstring(L, 1));
    return 0;
}

// The name of the scene the argument stands for, or nil.
int LuaNameOfScene(lua_State* L)
{
    const Ptr<Scene> scene = GetSceneFromLuaArg(L, 1);
    // Lua turns the absent result into nil, so 'finished ' .. NameOfScene(scene) would raise an
    // error and the expected log entry would be missing.
    if (!scene)
        return 0;
    const String& name = scene->GetName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// The pipeline over a live script state: the callbacks and commands are Lua
// the tests write, and they log what they see into the global `log`.
class SceneScriptCallbacksTest : public SceneScriptTestBase {
protected:
    void SetUp() override
    {
        // The base has to run first, since L() is the state the functions are registered in. A
        // state created later does not have them.
        SceneScriptTestBase::SetUp();
        lua_register(L(), "SceneOpen", &LuaSceneOpen);
        lua_register(L(), "SceneAdd", &LuaSceneAdd);
        lua_register(L(), "SceneRemove", &LuaSceneRemove);
        lua_register(L(), "NameOfScene", &LuaNameOfScene);
    }

    // Reads the frame counter when called, so it must be built after the frame has run: an open
    // advances the counter before it preloads.
    static std::string PreloadLine(const char* scene)
    {
        return std::string("Preloading Scene '") + scene + "' on frame " +
               std::to_string(ObjCacheMgr::GetCurrentFrame()) + "...";
    }
};

TEST_F(SceneScriptCallbacksTest, PreOpenSeesTheOpenPendingBeforeTheRequest)
{
    NewScene("First.scene");
    NewScene("Second.scene");
    // Run gives back the error text, so an empty string means that the whole script ran.
    ASSERT_EQ(Run("function EngineOnScenePreOpen(name) Note('pre ' .. name) end\n"
                  "function First() Note('First') end\n"
                  "function Second() Note('Second') end\n"
                  "SceneOpen('First.scene', 'First()')\n"
                  "SceneOpen('Second.scene', 'Second()')"),
              "");
    // The first SceneOpen finds nothing pending and notes an empty name; the second finds
    // First.scene, which it then replaces.
    EXPECT_EQ(TakeLog(), (Names{"pre ", "pre First.scene"}));

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Second.scene"}));
    EXPECT_EQ(TakeLog(), (Names{"Second"}));
}

TEST_F(SceneScriptCallbacksTest, OpenFinishedGetsTheOpenedSceneAfterItsCommand)
{
    NewScene("Old.scene").Initialize();
    NewScene("B.scene");
    ASSERT_EQ(Run("function EngineOnSceneOpenFinished(scene) Note('finished ' .. NameOfScene(scene)) end\n"
                  "SceneOpen('B.scene', 'Note(\"command\")')"),
              "");
    // Drops the lines logged while Old.scene was initialized, leaving those of the open alone.
    mCapture.Clear();

    Scene::ProcessPendingOpens();
    EXPECT_EQ(TakeLog(), (Names{"command", "finished B.scene"}));
    EXPECT_EQ(LiveSceneNames(), (Names{"B.scene"}));
    EXPECT_EQ(CapturedLines(), (Lines{{2, "", kCollectionLine}, {2, "", PreloadLine("B.scene")}}));
}

// The callback's own SceneOpen is neither wiped by the open under way nor
// carried out in the same frame; its pre-open call sees no open pending.
TEST_F(SceneScriptCallbacksTest, AnOpenRequestedByOpenFinishedOpensInTheNextFrame)
{
    NewScene("B.scene");
    NewScene("C.scene");
    ASSERT_EQ(Run("function EngineOnScenePreOpen(name) Note('pre ' .. name) end\n"
                  "function EngineOnSceneOpenFinished(scene)\n"
                  "  local name = NameOfScene(scene)\n"
                  "  Note('finished ' .. name)\n"
                  "  if name == 'B.scene' then SceneOpen('C.scene', 'Note(\"C command\")') end\n"
                  "end\n"
                  "SceneOpen('B.scene')"),
              "");

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"B.scene"}));
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("C.scene"));
    EXPECT_EQ(TakeLog(), (Names{"pre ", "finished B.scene", "pre "}));

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"C.scene"}));
    // The callback runs for C.scene too, but its name check keeps it from requesting another open,
    // so the slot stays empty.
    EXPECT_EQ(TakeLog(), (Names{"C command", "finished C.scene"}));
    EXPECT_TRUE(GetPendingSceneOpen().mSceneName.empty());
}

TEST_F(SceneScriptCallbacksTest, AddingALiveSceneRerunsItsCommandAndCallbackOnly)
{
    Scene& shop = NewScene("Shop.scene");
    ASSERT_EQ(Run("function EngineOnSceneAddFinished(scene) Note('added ' .. NameOfScene(scene)) end\n"
                  "SceneAdd('Shop.scene', 'Note(\"shop\")')"),
              "");
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(shop.IsInitialized());
    EXPECT_EQ(TakeLog(), (Names{"shop", "added Shop.scene"}));
    EXPECT_EQ(CapturedLines(), (Lines{{2, "", PreloadLine("Shop.scene")}}));
    // Cleared so that the empty capture after the second add proves there was no second preload.
    mCapture.Clear();

    ASSERT_EQ(Run("SceneAdd('Shop.scene', 'Note(\"shop\")')"), "");
    Scene::ProcessPendingOpens();
    EXPECT_EQ(TakeLog(), (Names{"shop", "added Shop.scene"}));
    EXPECT_TRUE(CapturedLines().empty());
    EXPECT_EQ(LiveSceneNames(), (Names{"Shop.scene"}));
}

// Adds and removals a callback asks for join the queues of the next frame,
// except removals asked for by an add step, which this frame's removal step
// still takes.
TEST_F(SceneScriptCallbacksTest, RequestsFromTheAddCallbackAreKept)
{
    NewScene("Map.scene", 0);
    NewScene("Hud.scene", 1);
    ASSERT_EQ(Run("function EngineOnSceneAddFinished(scene)\n"
                  "  local name = NameOfScene(scene)\n"
                  "  Note('added ' .. name)\n"
                  "  if name == 'Map.scene' then SceneAdd('Hud.scene') SceneRemove('Map.scene') end\n"
                  "end\n"
                  "SceneAdd('Map.scene')"),
              "");

    Scene::ProcessPendingOpens();
    // Map.scene was added and removed within this frame, while Hud.scene, queued during the add
    // step, is still waiting.
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    ASSERT_EQ(GetPendingSceneAdds().GetSize(), 1);
    EXPECT_EQ(GetPendingSceneAdds()[0].mSceneName, String("Hud.scene"));

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Hud.scene"}));
    EXPECT_EQ(TakeLog(), (Names{"added Map.scene", "added Hud.scene"}));
}

TEST_F(SceneScriptCallbacksTest, WithoutAScriptStateRequestsStayQueued)
{
    NewScene("Old.scene").Initialize();
    NewScene("Town.scene");
    NewScene("Map.scene", 1);
    ASSERT_EQ(Run("SceneOpen('Town.scene', 'Note(\"town\")')\n"
                  "SceneAdd('Map.scene', 'Note(\"map\")')\n"
                  "SceneRemove('Old.scene')"),
              "");
    // The requests are held outside the Lua state, so their names and command texts outlive it.
    ScriptManager::Shutdown();
    ASSERT_EQ(L(), nullptr);
    // Without a state SceneOpen's pre-open call finds no function.
    RunEngineOnScenePreOpen();

    // Two frames, to show that waiting requests survive more than one pass; the removal of
    // Old.scene needs no state and is carried out.
    Scene::ProcessPendingOpens();
    Scene::ProcessPendingOpens();
    EXPECT_TRUE(Scene::GetSceneList().IsEmpty());
    EXPECT_EQ(GetPendingSceneOpen().mSceneName, String("Town.scene"));
    EXPECT_EQ(GetPendingSceneOpen().mCommand, String("Note(\"town\")"));
    ASSERT_EQ(GetPendingSceneAdds().GetSize(), 1);
    EXPECT_EQ(GetPendingSceneAdds()[0].mCommand, String("Note(\"map\")"));

    ASSERT_TRUE(ScriptManager::Initialize());
    // The new state has neither log nor Note, and the waiting commands call Note, so both must
    // exist before the next frame.
    ASSERT_EQ(Run("log = {}\n"
                  "function Note(text) log[#log + 1] = tostring(text) end"),
              "");
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene", "Map.scene"}));
    EXPECT_EQ(TakeLog(), (Names{"town", "map"}));
}

// Failing callbacks and commands stop neither the frame's other steps nor
// the other queued adds.
TEST_F(SceneScriptCallbacksTest, ErrorsInCallbacksAndCommandsDoNotStopTheFrame)
{
    NewScene("Town.scene", 0);
    NewScene("Map.scene", 1);
    NewScene("Hud.scene", 2);
    // Covers three kinds of failure: a command that raises an error, callbacks that raise one, and
    // the command 'Note(', which does not even compile. The add callback notes its scene before
    // failing, so the log shows that it was reached for both adds.
    ASSERT_EQ(Run("function EngineOnSceneOpenFinished(scene) error('open finished fails') end\n"
                  "function EngineOnSceneAddFinished(scene)\n"
                  "  Note('added ' .. NameOfScene(scene))\n"
                  "  error('add finished fails')\n"
                  "end\n"
                  "SceneOpen('Town.scene', 'error(\"command fails\")')\n"
                  "SceneAdd('Map.scene', 'Note(')\n"
                  "SceneAdd('Hud.scene')"),
              "");

    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene", "Map.scene", "Hud.scene"}));
    EXPECT_EQ(TakeLog(), (Names{"added Map.scene", "added Hud.scene"}));
    // Failed calls must not leave error messages or arguments behind on the stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(SceneScriptCallbacksTest, MissingCallbacksAreSkippedSilently)
{
    NewScene("Town.scene");
    NewScene("Map.scene", 1);
    ASSERT_EQ(Run("SceneOpen('Town.scene')\n"
                  "SceneAdd('Map.scene')"),
              "");
    mCapture.Clear();
    Scene::ProcessPendingOpens();
    EXPECT_EQ(LiveSceneNames(), (Names{"Town.scene", "Map.scene"}));
    // Exactly these three lines: neither missing callback adds one.
    EXPECT_EQ(CapturedLines(),
              (Lines{{2, "", kCollectionLine}, {2, "", PreloadLine("Town.scene")}, {2, "", PreloadLine("Map.scene")}}));
}

} // namespace
