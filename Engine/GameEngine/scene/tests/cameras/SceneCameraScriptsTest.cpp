/*
 * Runs camera-change callbacks in a real Lua state: a script defines them, a pushed camera
 * triggers them, and the log they fill shows which ran.
 */
#include <string>
#include <vector>

#include "lua.h"
#include "scene/tests/CameraTestSupport.h"
#include "scene/tests/SceneScriptTestSupport.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

// Camera-change callbacks over a live script state.
class SceneCameraScriptsTest : public SceneScriptTestBase {
protected:
    FakeCameras mCameras;
};

TEST_F(SceneCameraScriptsTest, FailingAndMissingCallbacksAreDroppedSilentlyAndTheRestStillRun)
{
    Scene& scene = NewScene("A.scene");
    scene.AddAgent("Cam1", Handle<PropertySet>());
    scene.Initialize();
    Camera* camera = mCameras.Give(*scene.FindAgentInfo(Symbol("Cam1"))->mpAgent);
    // Fails logs before it indexes nil, so its entry proves it was entered despite the error.
    ASSERT_EQ(Run("function Fails(name) log[#log + 1] = 'fails ' .. name; local x = nil; x.y = 1 end\n"
                  "NotAFunction = 5\n"
                  "function Good(name) log[#log + 1] = 'good ' .. name end"),
              "");
    // Good comes last, so its entry shows that the three bad names did not end the loop.
    for (const char* name : {"Fails", "NotAFunction", "Missing", "Good"})
        scene.mCameraChangeCallbacks.Add(String(name));
    // A marker at index 1: a leftover error message or value would raise the top above 1.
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
