// The walk-box functions where a transcript cannot reach: the cursor and the
// camera behind WalkBoxesGetClickPos, and the group's published order.

#include <string>
#include <vector>

#include "media/input/Cursor.h"
#include "navigation/walkboxes/WalkBoxes.h"
#include "scene/nodes/Node.h"
#include "scene/tests/CameraTestSupport.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

using scriptfunctions_test::Lines;

// Looks from its agent through pixel (x, y) toward the floor point (x / 100, 0, y / 100).
class FloorCamera : public scene_test::LayerCamera {
public:
    using LayerCamera::LayerCamera;
    Vector3 ScreenToWorld(float x, float y) override
    {
        const Vector3 toward = Vector3(x / 100.0f, 0.0f, y / 100.0f) - mAgent->GetWorldTransform().mTrans;
        return toward * (1.0f / toward.Length());
    }
};

class WalkBoxFunctionsTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        mpYard = &NewScene("yard.scene");
        mpYard->AddAgent("Eye", Handle<PropertySet>());
        mpYard->Initialize();
        // A 10 x 10 floor.
        auto* floor = static_cast<WalkBoxes*>(GetMetaClassDescription<WalkBoxes>()->New());
        floor->AddTri(Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), false);
        floor->AddTri(Vector3(0, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10), false);
        mpFloorRecord = mpEngine->mObjCache.AddObject<WalkBoxes>(String("floor.wbox"), floor);
        // Cursor 0, placed where each test chooses.
        Cursor::EnsurePrimaryCursor();
        mCapture.Clear();
    }
    void TearDown() override
    {
        Cursor::DeleteAll();
        ScriptFunctionTest::TearDown();
    }

    static void PlaceCursor(int x, int y) { Cursor::SetCursorPosition(0, x, y); }

    // The eye 10 above the floor's corner, looking through the cursor.
    void AddCamera()
    {
        const Ptr<Agent> eye = Agent::FindAgent(Symbol("Eye"));
        eye->GetNode()->SetLocalPosition(Vector3(0, 10, 0));
        auto* camera = new FloorCamera(eye.get());
        eye->GetNode()->AddObjData<Camera>(Symbol(), camera);
        mpYard->PushCamera(camera);
    }

    std::string Point(const std::string& call)
    {
        const std::vector<std::string> results =
            Results("(function(v) if type(v) ~= 'table' then return tostring(v) end "
                    "return string.format('%.3f %.3f %.3f', v.x, v.y, v.z) end)(" +
                    call + ")");
        return results.empty() ? "(none)" : results[0];
    }

    Scene* mpYard = nullptr;
    HandleObjectInfo* mpFloorRecord = nullptr;
};

TEST_F(WalkBoxFunctionsTest, GetClickPosAnswersTheFloorPointUnderTheCursor)
{
    AddCamera();
    PlaceCursor(300, 200);
    EXPECT_EQ(Point("WalkBoxesGetClickPos('floor.wbox')"), "3.000 0.000 2.000");
    PlaceCursor(850, 420);
    EXPECT_EQ(Point("WalkBoxesGetClickPos('floor.wbox')"), "8.500 0.000 4.200");
    // Off the floor: the nearest point of the nearest triangle.
    PlaceCursor(1500, 420);
    EXPECT_EQ(Point("WalkBoxesGetClickPos('floor.wbox')"), "10.000 0.000 4.200");
    EXPECT_EQ(mCapture.Lines(), Lines{});

    // The scene's own walk boxes: with two arguments the second names the
    // scene, with none it is the bottom scene.
    mpYard->SetWalkBoxes(Handle<WalkBoxes>(mpFloorRecord));
    PlaceCursor(300, 420);
    EXPECT_EQ(Point("WalkBoxesGetClickPos(nil, 'yard.scene')"), "3.000 0.000 4.200");
    EXPECT_EQ(Point("WalkBoxesGetClickPos()"), "3.000 0.000 4.200");
}

TEST_F(WalkBoxFunctionsTest, GetClickPosFailsWithoutWalkBoxesOrACamera)
{
    const Lines failed = {{0, "ScriptError", " failed execution."}};
    // No camera yet.
    EXPECT_EQ(Point("WalkBoxesGetClickPos('floor.wbox')"), "nil");
    EXPECT_EQ(mCapture.Lines(), failed);
    AddCamera();
    const char* const calls[] = {"WalkBoxesGetClickPos('missing.wbox')", "WalkBoxesGetClickPos()",
                                 "WalkBoxesGetClickPos(nil, 'nowhere.scene')"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        mCapture.Clear();
        EXPECT_EQ(Point(call), "nil");
        const Lines lines = mCapture.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), failed[0]);
    }
}

// One file registers the group, so the entries keep the order they are made
// in (each new entry goes to the head of the list).
TEST_F(WalkBoxFunctionsTest, TheGroupIsPublishedInItsOrder)
{
    const std::vector<std::string> names = scriptfunctions_test::PublishedOrder(eScriptGroupWalkBox);
    const std::vector<std::string> expected = {"WalkBoxesGetClickPos",
                                               "WalkBoxesPosOnWalkBoxes",
                                               "WalkBoxesEnableAll",
                                               "WalkBoxesDisableTri",
                                               "WalkBoxesDisableAreaAroundAgent",
                                               "WalkBoxesEnableAreaAroundAgent",
                                               "WalkBoxesValidatePosition",
                                               "WalkBoxesSetVertexPos"};
    EXPECT_EQ(names, expected);
}

} // namespace
