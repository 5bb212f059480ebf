/*
 * Checks the script functions that relate agents to the screen and to their selection boxes:
 * projected position, visibility, pixel scale, corners, centre and overlap. SetUp builds one scene
 * with three agents, and each test hands Check a table of calls with the text expected back.
 * Results wraps a call in a small chunk that notes how many values it returned and what the first
 * one was. The first two tests run with no camera in the scene; the last pushes a fake one and
 * also looks at what it was asked.
 */
#include <string>

#include "core/math/BoundingBox.h"
#include "scene/modules/Selectable.h"
#include "scene/tests/CameraTestSupport.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// "Box" has a selection box from (-1, -2, -3) to (1, 2, 3) and stands at
// (0, 0, 5); "Bare" has none; "Cam" carries a camera the test may push.
class AgentScreenFunctionsTest : public SceneFunctionTest {
protected:
    void SetUp() override
    {
        SceneFunctionTest::SetUp();
        mpScene = &NewScene("yard.scene");
        for (const char* name : {"Box", "Bare", "Cam"})
            mpScene->AddAgent(name, Handle<PropertySet>());
        mpScene->Initialize();
        const Ptr<Agent> box = Agent::FindAgent(Symbol("Box"));
        auto* selectable = static_cast<Selectable*>(GetMetaClassDescription<Selectable>()->New());
        selectable->SetAgent(box);
        box->GetNode()->AddObjData<Selectable>(Symbol(), selectable);
        // The box is relative to the agent. With the agent at z = 5, its centre is (0, 0, 0)
        // locally and (0, 0, 5) in the world, so the two answers can be told apart.
        selectable->mBoundingBox = BoundingBox(Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f));
        box->GetNode()->SetLocalPosition(Vector3(0.0f, 0.0f, 5.0f));
        // The camera is only attached here. The scene has no active camera until a test pushes
        // this one.
        mpCamera = mCameras.Give(*Agent::FindAgent(Symbol("Cam")));
        // Drops whatever the setup printed, because Check expects an empty console.
        mCapture.Clear();
    }

    // The number of results, then the first as text (a vector as "x y z").
    static Names Results(const std::string& call)
    {
        // The inner parentheses in S((...)) cut the list to its first value. A call returning
        // nothing then reads "0 nil" and one returning nil reads "1 nil".
        return Noted("local function S(v)\n"
                     "  if type(v) == 'table' then return v.x .. ' ' .. v.y .. ' ' .. v.z end\n"
                     "  return tostring(v)\n"
                     "end\n"
                     "local function R(...) Note(select('#', ...), S((...))) end\n"
                     "R(" +
                     call + ")");
    }

    // The call is a Lua expression; results is the count, a space and the first value.
    struct Case {
        const char* call;
        const char* results;
    };
    // Runs the rows in order against the same scene, so a row may depend on the one before it. The
    // console is checked once at the end: none of the calls may print, not even for a missing
    // agent.
    void Check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            EXPECT_EQ(Results(c.call), Names{c.results});
        }
        EXPECT_TRUE(CapturedLines().empty());
    }

    Scene* mpScene = nullptr;
    scene_test::FakeCameras mCameras;
    scene_test::LayerCamera* mpCamera = nullptr;
};

TEST_F(AgentScreenFunctionsTest, MissingAgentsBoxesAndCameras)
{
    // Each call returns exactly one value even when it fails. A missing agent has a nil corner,
    // while an agent without a box gets the zero vector.
    Check({
        {"AgentGetScreenPos('Nobody')", "1 nil"},
        {"AgentGetSelectionScreenPos('Nobody')", "1 nil"},
        {"AgentIsOnScreen('Nobody')", "1 false"},
        {"AgentGetPixelScale('Nobody')", "1 1"},
        {"AgentGetSelectionCenter('Nobody')", "1 nil"},
        {"AgentGetCorner('Nobody', 0)", "1 nil"},
        {"AgentCollide('Box', 'Nobody')", "1 false"},
        {"AgentContaining('Nobody', 'Box')", "1 false"},
        // No box.
        {"AgentGetSelectionCenter('Bare')", "1 nil"},
        {"AgentGetCorner('Bare', 5)", "1 0 0 0"},
        {"AgentCollide('Box', 'Bare')", "1 false"},
        // The scene has no camera.
        {"AgentGetScreenPos('Box')", "1 0 0 0"},
        {"AgentGetSelectionScreenPos('Box')", "1 0 0 0"},
        {"AgentIsOnScreen('Box')", "1 false"},
        {"AgentGetPixelScale('Box')", "1 1"},
        // Nothing can be picked without a game window.
        {"AgentAtScreenPos({x = 0.5, y = 0.5})", "1 nil"},
        {"AgentAtScreenPos({x = 0.5, y = 0.5}, false, 'yard.scene')", "1 nil"},
    });
}

TEST_F(AgentScreenFunctionsTest, SelectionBoxCornersCentreAndOverlap)
{
    // Each set bit of the index picks the minimum on one axis: bit 0 for x, bit 1 for y, bit 2 for
    // z. Index 6 is binary 110, giving (1, -2, -3). 9.9 is cut to 9, binary 1001, whose low three
    // bits are 001, so it matches corner 1. Corners are local: z is 3, not 8.
    Check({
        {"AgentGetCorner('Box', 0)", "1 1 2 3"},
        {"AgentGetCorner('Box', 1)", "1 -1 2 3"},
        {"AgentGetCorner('Box', 6)", "1 1 -2 -3"},
        {"AgentGetCorner('Box', 7)", "1 -1 -2 -3"},
        // Only bits 0 to 2 count.
        {"AgentGetCorner('Box', 9.9)", "1 -1 2 3"},
        {"AgentGetSelectionCenter('Box')", "1 0 0 0"},
        {"AgentGetSelectionCenter('Box', true)", "1 0 0 5"},
        // The world flag counts only in a call of exactly two arguments.
        {"AgentGetSelectionCenter('Box', true, 1)", "1 0 0 0"},
        {"AgentCollide('Box', 'Box')", "1 true"},
        {"AgentContaining('Box', 'Box')", "1 true"},
    });
}

TEST_F(AgentScreenFunctionsTest, TheScenesCameraProjects)
{
    mpScene->PushCamera(mpCamera);
    // Lets the fake answer yes for one box only, so the same question asked twice gives true and
    // then false.
    mpCamera->mVisibleBoxes = 1;
    Check({
        {"AgentGetScreenPos('Box')", "1 0.5 0.5 1"},
        {"AgentGetSelectionScreenPos('Bare')", "1 0.5 0.5 1"},
        {"AgentIsOnScreen('Box')", "1 true"},
        // The camera now answers no.
        {"AgentIsOnScreen('Box')", "1 false"},
        {"AgentIsOnScreen('Bare')", "1 false"},
        {"AgentGetPixelScale('Box')", "1 1"},
    });
    // Three visibility calls but two boxes asked about: "Bare" has no box, so its false comes
    // without asking the camera.
    ASSERT_EQ(mpCamera->mAskedBoxes.size(), 2u);
    // The camera receives the box as stored, not moved by the agent's z of 5.
    EXPECT_EQ(mpCamera->mAskedBoxes[0].mMax, Vector3(1.0f, 2.0f, 3.0f));
}

} // namespace
