/*
 * Checks the script functions that push, pop and activate a scene's cameras, read and set their
 * field of view, and steer navigation cameras. Fake cameras and bare navigation modules are
 * attached to the agents by hand, so the tests can look directly at the fields and property keys a
 * call changed. "Cam" has both kinds, "Cam2" only a camera and "Crate" only a navigation camera,
 * which covers the mixed cases. The count of frames to skip lives in ObjCacheMgr, outside the
 * scene, and is therefore cleared around each test.
 */
#include <string>
#include <vector>

#include "animation/chores/AnimOrChore.h"
#include "core/math/Vector3.h"
#include "meta/EnumBase.h"
#include "meta/MathTypeDescriptions.h"
#include "navigation/cameras/NavCam.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "resource/ObjCacheMgr.h"
#include "scene/tests/CameraTestSupport.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Line;
using scenefn_test::Lines;
using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// A camera with a field of view that projects every point to a fixed place,
// keeping the depth.
class FovCamera : public scene_test::LayerCamera {
public:
    using LayerCamera::LayerCamera;
    float GetFOV() const override { return mFov; }
    void SetFOV(float degrees) override { mFov = degrees; }
    Vector3 WorldToScreen(const Vector3& world) override
    {
        // Keeps the points it was asked about, so a test can see that the script's table arrived
        // intact.
        mProjected.push_back(world);
        // x and y are constants unlike any test input, and z is passed through, so a result shows
        // both that this camera answered and which point it got.
        return Vector3(0.25f, 0.75f, world.z);
    }

    // The starting value that tests compare against to see whether a call changed it.
    float mFov = 60.0f;
    std::vector<Vector3> mProjected;
};

class CameraFunctionsTest : public SceneFunctionTest {
protected:
    // The agents must exist before Give and GiveNavCam run, since both look them up by name and
    // attach to their nodes.
    void SetUp() override
    {
        SceneFunctionTest::SetUp();
        Scene& scene = NewScene("yard.scene");
        for (const char* name : {"Cam", "Cam2", "Crate"})
            scene.AddAgent(name, Handle<PropertySet>());
        scene.Initialize();
        mpCam = Give("Cam");
        mpCam2 = Give("Cam2");
        mpCamNav = GiveNavCam("Cam");
        mpCrateNav = GiveNavCam("Crate");
        // The hold is static and outlives a scene, so a value left by earlier code would upset the
        // exact counts below.
        ObjCacheMgr::ClearFrameRenderHold();
        mCapture.Clear();
    }
    void TearDown() override
    {
        // Leaves no skipped frames behind for whichever test runs next.
        ObjCacheMgr::ClearFrameRenderHold();
        SceneFunctionTest::TearDown();
    }

    static FovCamera* Give(const char* name)
    {
        const Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        auto* camera = new FovCamera(agent.get());
        // Attached as a Camera, the base type, not as a FovCamera. The pointer returned is for
        // looking at only; the tests never delete it.
        agent->GetNode()->AddObjData<Camera>(Symbol(), camera);
        return camera;
    }
    // A navigation camera module alone (no agent of its own: it never
    // updates), with no reset pending.
    static NavCam* GiveNavCam(const char* name)
    {
        const Ptr<Agent> agent = Agent::FindAgent(Symbol(name));
        auto* navCam = static_cast<NavCam*>(GetMetaClassDescription<NavCam>()->New());
        // Starts the flag low, so that a call which requests a reset is visible.
        navCam->mbResetPending = false;
        agent->GetNode()->AddObjData<NavCam>(Symbol(), navCam);
        return navCam;
    }
    // Gives the agent's own set by reference, so keys written by later calls show up through it.
    // The agent must exist.
    static PropertySet& PropsOf(const char* name)
    {
        PropertySet* set = Agent::FindAgent(Symbol(name))->GetAgentProps().GetObject();
        EXPECT_NE(set, nullptr);
        return *set;
    }
    // The call's number of results, then each of them.
    static Names Results(const std::string& call)
    {
        // Notes the count and then all the results, so "0" means nothing was returned and "1 nil"
        // means one nil was.
        return Noted("local function R(...) Note(select('#', ...), ...) end\nR(" + call + ")");
    }

    FovCamera* mpCam = nullptr;
    FovCamera* mpCam2 = nullptr;
    NavCam* mpCamNav = nullptr;
    NavCam* mpCrateNav = nullptr;
};

TEST_F(CameraFunctionsTest, MissingAgentsAndAgentsWithoutACamera)
{
    // The one message expected from each camera call made on an agent that exists but has no
    // camera.
    const Line notACamera{0, "ScriptError", "Agent \"Crate\" is not a camera."};
    struct Case {
        const char* call;
        const char* results;
        bool complains;
    };
    // An agent without a camera is reported, while a missing agent is passed over in silence. The
    // getters that promise a value still give one in both cases: 0 for the field of view and true
    // for settled.
    const Case cases[] = {
        {"CameraActivate('Crate')", "0", true},
        {"CameraGetScreenPosFromWorldPos('Crate', {x = 1, y = 2, z = 3})", "1 nil", true},
        {"CameraPush('Crate')", "0", true},
        {"CameraPop('Crate')", "0", true},
        {"CameraGetFOV('Crate')", "1 0", true},
        {"CameraSetFOV('Crate', 30)", "0", true},
        // Navigation calls ask for no camera.
        {"CameraSettle('Crate')", "0", false},
        {"CameraGetSettled('Crate')", "1 true", false},
        // A missing agent: no line, and no result but where a value is promised.
        {"CameraActivate('Nobody')", "0", false},
        {"CameraGetScreenPosFromWorldPos('Nobody', {x = 1, y = 2, z = 3})", "0", false},
        {"CameraPush('Nobody')", "0", false},
        {"CameraPop('Nobody')", "0", false},
        {"CameraGetFOV('Nobody')", "1 0", false},
        {"CameraSetFOV('Nobody', 30)", "0", false},
        {"CameraSettle('Nobody')", "0", false},
        {"CameraGetSettled('Nobody')", "1 true", false},
        {"CameraSetNavHome('Nobody', 1, 2, 3)", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Results(c.call), Names{c.results});
        EXPECT_EQ(LinesOn("ScriptError"), c.complains ? Lines{notACamera} : Lines{});
        // Cleared for each row, so that one row's message is not counted against the next.
        mCapture.Clear();
    }
    // The refused activations must not have asked for a skipped frame.
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 0);
    // Whether the agent has a navigation camera is the navigation camera's question.
    EXPECT_TRUE(mpCrateNav->mbResetPending);
    // Setting the field of view through a wrong or unknown agent must not reach some other camera.
    EXPECT_EQ(mpCam->mFov, 60.0f);
}

TEST_F(CameraFunctionsTest, PushPopAndActivateChooseTheScenesCamera)
{
    Scene* scene = Scene::FindByName(String("yard.scene")).get();
    ASSERT_NE(scene, nullptr);
    // The cameras behave as a stack: the last one pushed is active, and popping it brings back the
    // one before.
    EXPECT_EQ(Results("CameraPush('Cam')"), Names{"0"});
    EXPECT_EQ(scene->GetActiveCamera(), mpCam);
    EXPECT_EQ(Results("CameraPush('Cam2')"), Names{"0"});
    EXPECT_EQ(scene->GetActiveCamera(), mpCam2);
    EXPECT_EQ(Results("CameraPop('Cam2')"), Names{"0"});
    EXPECT_EQ(scene->GetActiveCamera(), mpCam);
    // Pushing and popping alone skip no frame; that belongs to activating.
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 0);

    // Activating skips the next frame, never fewer than were already skipped.
    EXPECT_EQ(Results("CameraActivate('Cam2')"), Names{"0"});
    EXPECT_EQ(scene->GetActiveCamera(), mpCam2);
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 1);
    // Sets up a longer hold than activating asks for. The result must stay 3: neither lowered to 1
    // nor added up to 4.
    ObjCacheMgr::HoldFrameRender(3);
    EXPECT_EQ(Results("CameraActivate('Cam')"), Names{"0"});
    EXPECT_EQ(ObjCacheMgr::GetFrameRenderHold(), 3);
    EXPECT_TRUE(LinesOn("ScriptError").empty());
}

TEST_F(CameraFunctionsTest, FieldOfViewAndScreenPosition)
{
    EXPECT_EQ(Results("CameraGetFOV('Cam')"), Names{"1 60"});
    EXPECT_EQ(Results("CameraSetFOV('Cam', 35)"), Names{"0"});
    // Read from the camera itself, so the getter below cannot hide a setter that stored the value
    // elsewhere.
    EXPECT_EQ(mpCam->mFov, 35.0f);
    EXPECT_EQ(Results("CameraGetFOV('Cam')"), Names{"1 35"});
    // The agent's own setting is left as it was.
    EXPECT_FALSE(PropsOf("Cam").ExistKey(Symbol("Field of View"), true));

    // The result is a table, so its fields are noted one by one instead of going through Results.
    // The 3 is the depth the fake camera passes through.
    EXPECT_EQ(Noted("local p = CameraGetScreenPosFromWorldPos('Cam', {x = 1, y = 2, z = 3})\n"
                    "Note(p.x, p.y, p.z)"),
              Names{"0.25 0.75 3"});
    // The fake must have been asked exactly once, which also makes the index below valid.
    ASSERT_EQ(mpCam->mProjected.size(), 1u);
    EXPECT_EQ(mpCam->mProjected[0], Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(LinesOn("ScriptError").empty());
}

TEST_F(CameraFunctionsTest, SettleFlagAndSettledAnswer)
{
    // Only a call of exactly two arguments gives the flag.
    const struct {
        const char* call;
        bool reset;
    } settles[] = {
        {"CameraSettle('Cam')", true},
        {"CameraSettle('Cam', false)", false},
        {"CameraSettle('Cam', nil)", false},
        {"CameraSettle('Cam', false, 1)", true},
    };
    for (const auto& c : settles) {
        SCOPED_TRACE(c.call);
        // Preset to the opposite of what is expected, so the row passes only if the call really
        // writes the flag.
        mpCamNav->mbResetPending = !c.reset;
        EXPECT_EQ(Results(c.call), Names{"0"});
        EXPECT_EQ(mpCamNav->mbResetPending, c.reset);
    }

    // The last row left a reset pending, yet the camera counts as settled: what decides is
    // movement, as the next lines show. An agent without a navigation camera is settled too.
    EXPECT_EQ(Results("CameraGetSettled('Cam')"), Names{"1 true"});
    EXPECT_EQ(Results("CameraGetSettled('Cam2')"), Names{"1 true"});
    mpCamNav->mbMoving = true;
    EXPECT_EQ(Results("CameraGetSettled('Cam')"), Names{"1 false"});
    EXPECT_EQ(Results("CameraGetSettled('Nobody')"), Names{"1 true"});
}

TEST_F(CameraFunctionsTest, NavigationSettingsAreKeysOfTheAgent)
{
    PropertySet& props = PropsOf("Cam");
    EXPECT_EQ(Results("CameraSetNavTarget('Cam', 'Crate')"), Names{"0"});
    String target;
    // The target is kept as the agent's name in a String, not as a reference to the agent.
    EXPECT_TRUE(props.GetKeyValue(Symbol("NavCam - Target Agent"), target, 1));
    EXPECT_EQ(target, String("Crate"));
    // A target that no agent has writes nothing.
    EXPECT_EQ(Results("CameraSetNavTarget('Cam2', 'Nobody')"), Names{"0"});
    EXPECT_FALSE(PropsOf("Cam2").ExistKey(Symbol("NavCam - Target Agent"), true));

    // A component that is left out or is not a number becomes 0: (4, 5) is stored as (4, 5, 0),
    // and ('x', -1, 0.5) as (0, -1, 0.5).
    const struct {
        const char* call;
        const char* key;
        Vector3 value;
    } vectors[] = {
        {"CameraSetNavTargetOffset('Cam', 1, 2, 3)", "NavCam - Target Offset", Vector3(1.0f, 2.0f, 3.0f)},
        {"CameraSetNavHome('Cam', 4, 5)", "NavCam - Home Position", Vector3(4.0f, 5.0f, 0.0f)},
        {"CameraSetNavHome('Cam', 'x', -1, 0.5)", "NavCam - Home Position", Vector3(0.0f, -1.0f, 0.5f)},
    };
    for (const auto& c : vectors) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Results(c.call), Names{"0"});
        Vector3 value;
        EXPECT_TRUE(props.GetKeyValue(Symbol(c.key), value, 1));
        EXPECT_EQ(value, c.value);
    }

    EXPECT_EQ(Results("CameraSetNavResetOnActivate('Cam', false)"), Names{"0"});
    // Starts as true so that reading false proves the key was found and read.
    bool reset = true;
    EXPECT_TRUE(props.GetKeyValue(Symbol("NavCam - Reset on Activate"), reset, 1));
    EXPECT_FALSE(reset);
    // The flag follows Lua truth, so the number 1 counts as true.
    EXPECT_EQ(Results("CameraSetNavResetOnActivate('Cam', 1)"), Names{"0"});
    EXPECT_TRUE(props.GetKeyValue(Symbol("NavCam - Reset on Activate"), reset, 1));
    EXPECT_TRUE(reset);

    // The key holds the chore alone, no animation.
    EXPECT_EQ(Results("CameraSetNavChore('Cam', 'walk.chore')"), Names{"0"});
    const auto* animation = props.GetKeyValuePtr<AnimOrChore>(Symbol("NavCam - Animation"), true);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->mhChore.GetObjectName(), String("walk.chore"));
    EXPECT_EQ(animation->mhAnim.GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(LinesOn("ScriptError").empty());
}

TEST_F(CameraFunctionsTest, NavigationModeTakesTheFirstSixNamesExactly)
{
    PropertySet& props = PropsOf("Cam");
    const Symbol key("NavCam - Mode");
    // Gives the stored mode, or -1 while the key does not exist. It looks the key up each time
    // because the first accepted call creates it.
    auto mode = [&]() {
        auto* value = props.GetKeyValuePtr<NavCamEnumMode>(key, true);
        return value ? value->mVal : -1;
    };
    // The rows share one key and must stay in this order. After 'eNone' sets 1, each refused row
    // has to leave that 1 in place, and the last row shows that a valid name is still accepted
    // afterwards. Case, a trailing space and the type of the argument all matter: 'eorbit',
    // 'eOrbit ' and the number 3 are refused.
    const struct {
        const char* name;
        int mode;
    } cases[] = {
        {"'eOrbit'", 3},
        {"'eAnimation_Pos_ProceduralLookAt'", 6},
        {"'eNone'", 1},
        // Refused: the key keeps the last accepted value.
        {"'eScenePosition'", 1},
        {"'eDynamicConversationCamera'", 1},
        {"'eorbit'", 1},
        {"'eOrbit '", 1},
        {"3", 1},
        {"nil", 1},
        {"'eAnimation_Track'", 4},
    };
    // Nothing has written the key yet, so the first row's 3 must come from its own call.
    EXPECT_EQ(mode(), -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Results(std::string("CameraSetNavMode('Cam', ") + c.name + ")"), Names{"0"});
        EXPECT_EQ(mode(), c.mode);
    }
    // Refused names are dropped without a message.
    EXPECT_TRUE(LinesOn("ScriptError").empty());
}

} // namespace
