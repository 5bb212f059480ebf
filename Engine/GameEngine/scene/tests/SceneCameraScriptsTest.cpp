/*
 * Checks what happens to the script functions named in a scene's camera-change callbacks when a
 * camera is pushed. The fixture starts the script manager on top of the base scene set-up and
 * shuts it down before the base tear-down. Run executes a chunk and hands back its error text,
 * empty on success, while Log reads the global table "log" that the callbacks append to.
 */
#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "lauxlib.h"
#include "lua.h"
#include "SceneTestSupport.h"
#include "script/ScriptManager.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

// Camera-change callbacks over a live script state.
class SceneCameraScriptsTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandleObjectInfo();
        ASSERT_TRUE(ScriptManager::Initialize());
        ASSERT_EQ(Run("log = {}"), "");
    }
    void TearDown() override
    {
        ScriptManager::Shutdown();
        SceneTestBase::TearDown();
    }

    static lua_State* L() { return ScriptManager::GetState(); }
    static std::string Run(const std::string& chunk)
    {
        std::string error;
        // A failed load and a failed call both leave their message on top of the stack. It is
        // copied into the string before lua_settop drops it, since Lua owns the text.
        if (luaL_loadstring(L(), chunk.c_str()) != 0 || lua_pcall(L(), 0, 0, 0) != 0)
            error = lua_tostring(L(), -1);
        lua_settop(L(), 0);
        return error;
    }
    static Names Log()
    {
        Names entries;
        lua_getfield(L(), LUA_GLOBALSINDEX, "log");
        // Lua arrays start at 1. Popping each entry puts the table back at -1 for the next round.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            entries.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return entries;
    }

    FakeCameras mCameras;
};

TEST_F(SceneCameraScriptsTest, FailingAndMissingCallbacksAreDroppedSilentlyAndTheRestStillRun)
{
    Scene& scene = NewScene("A.scene");
    scene.AddAgent("Cam1", Handle<PropertySet>());
    scene.Initialize();
    Camera* camera = mCameras.Give(*scene.FindAgentInfo(Symbol("Cam1"))->mpAgent);
    ASSERT_EQ(Run("function Fails(name) log[#log + 1] = 'fails ' .. name; local x = nil; x.y = 1 end\n"
                  "NotAFunction = 5\n"
                  "function Good(name) log[#log + 1] = 'good ' .. name end"),
              "");
    // Good comes last, so its entry proves that the three names before it did not end the walk.
    // Fails logs before it raises, so it leaves an entry too.
    for (const char* name : {"Fails", "NotAFunction", "Missing", "Good"})
        scene.mCameraChangeCallbacks.Add(String(name));
    // A marker on the stack: one callback that left a value or popped too much would change the
    // count or the text checked below.
    lua_pushstring(L(), "left alone");
    mCapture.Clear();

    scene.PushCamera(camera);
    EXPECT_EQ(Log(), (Names{"fails Cam1", "good Cam1"}));
    EXPECT_EQ(lua_gettop(L()), 1);
    EXPECT_STREQ(lua_tostring(L(), 1), "left alone");
    EXPECT_TRUE(CapturedLines().empty());
    lua_settop(L(), 0);
}

} // namespace
} // namespace scene_test
