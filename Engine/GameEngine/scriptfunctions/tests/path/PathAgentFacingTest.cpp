// Turning and placing agents by the path-agent functions: what a transcript
// cannot see (no script function reads an agent's rotation).

#include <gtest/gtest.h>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scene/tests/CameraTestSupport.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace {

// Holds one scene with four agents that have no properties. The hero starts at (1, 0, 1) without
// rotation, facing +z with +y up, and the expected directions in the tests are worked out from
// that place.
class PathAgentFacingTest : public scriptfunctions_test::ScriptFunctionTest {
protected:
    // The agents are added before the scene is initialised and looked up after it; only then does
    // Place have nodes to move.
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        mpYard = &NewScene("yard.scene");
        for (const char* name : {"hero", "crate", "cart", "Eye"})
            mpYard->AddAgent(name, Handle<PropertySet>());
        mpYard->Initialize();
        mpHero = Agent::FindAgent(Symbol("hero"));
        Place("hero", Vector3(1, 0, 1));
    }

    // Sets the local position and rotation, which equal the world ones only while the agent has no
    // parent. Invalidate comes after both writes, so that world values read later follow from
    // them.
    void Place(const char* name, const Vector3& at, const Quaternion& rotation = Quaternion())
    {
        Node* node = Agent::FindAgent(Symbol(name))->GetNode();
        node->SetLocalPosition(at);
        node->SetLocalRotation(rotation);
        node->Invalidate();
    }

    // Where the hero's +z points, and its up.
    Vector3 Forward() { return mpHero->GetWorldRotation().Rotate(Vector3(0, 0, 1)); }
    Vector3 Up() { return mpHero->GetWorldRotation().Rotate(Vector3(0, 1, 0)); }

    // A script error fails the test with its text. The ASSERT leaves only this helper, so the
    // calling test still runs its remaining checks.
    void Call(const std::string& chunk) { ASSERT_EQ(Run(chunk), ""); }

    Scene* mpYard = nullptr;
    Ptr<Agent> mpHero;
};

// Compares with a small tolerance, since directions that went through sines, cosines and
// quaternion products are rarely exact.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// From (1, 0, 1) to (1, 5, -3) the offset is (0, 5, -4); without its height it points along (0, 0,
// -1), exactly opposite to the start. A half turn has no single shortest axis, so the up vector is
// checked too: a flip over x would also face backward, but upside down.
TEST_F(PathAgentFacingTest, FacePosBehindAndAboveTurnsBackwardWithoutTilting)
{
    Call("PathAgentFacePos('hero', {x = 1, y = 5, z = -3})");
    ExpectNear(Forward(), Vector3(0, 0, -1));
    ExpectNear(Up(), Vector3(0, 1, 0));
    ExpectNear(mpHero->GetWorldPosition(), Vector3(1, 0, 1));
}

// The height is dropped in the agent's own frame: an agent standing on its
// side turns about its own up.
TEST_F(PathAgentFacingTest, FacePosIgnoresHeightInTheAgentsOwnFrame)
{
    // A quarter turn about z lays the agent's up along the world x axis. The offset to the target
    // is (3, 3, 0), whose x part is then the height to drop. Dropping world y instead would leave
    // (3, 0, 0), which lies along the agent's up, and the dot product would be near 1 or -1
    // instead of 0.
    Quaternion onItsSide;
    onItsSide.SetEuler(0.0f, 0.0f, 1.5707964f);
    Place("hero", Vector3(1, 0, 1), onItsSide);
    const Vector3 up = Up();
    Call("PathAgentFacePos('hero', {x = 4, y = 3, z = 1})");
    EXPECT_NEAR(Forward().Dot(up), 0.0f, 1e-4f);
}

// The offset from the hero to the crate is (-4, 2, 0); with the height dropped, the direction is
// (-1, 0, 0).
TEST_F(PathAgentFacingTest, FaceAgentTurnsTowardTheOtherAgent)
{
    Place("crate", Vector3(-3, 2, 1));
    Call("PathAgentFaceAgent('hero', 'crate')");
    ExpectNear(Forward(), Vector3(-1, 0, 0));
    ExpectNear(Up(), Vector3(0, 1, 0));
}

TEST_F(PathAgentFacingTest, FaceCameraTurnsTowardTheActiveCamerasAgent)
{
    // Starting from a turned pose lets the check tell "left alone" from "reset to no rotation".
    Quaternion turned;
    turned.SetEuler(0.0f, 0.7f, 0.0f);
    Place("hero", Vector3(1, 0, 1), turned);
    // No camera: nothing turns.
    Call("PathAgentFaceCamera('hero')");
    ExpectNear(Forward(), turned.Rotate(Vector3(0, 0, 1)));

    const Ptr<Agent> eye = Agent::FindAgent(Symbol("Eye"));
    // Seen from the hero, the camera's agent is at (0, 3, -7), so the level direction is (0, 0,
    // -1).
    Place("Eye", Vector3(1, 3, -6));
    auto* camera = new scene_test::LayerCamera(eye.get());
    eye->GetNode()->AddObjData<Camera>(Symbol(), camera);
    // The camera has to be pushed on the scene as well as attached to its agent's node: the
    // function turns toward the active camera.
    mpYard->PushCamera(camera);
    Call("PathAgentFaceCamera('hero')");
    ExpectNear(Forward(), Vector3(0, 0, -1));
    ExpectNear(Up(), Vector3(0, 1, 0));
}

TEST_F(PathAgentFacingTest, MatchAgentUnderAMovedParentTakesTheTargetsWorldPlace)
{
    // The parent is both moved and turned, so writing the target's world place straight into the
    // hero's local one would land elsewhere; it must first be converted into the parent's frame.
    Quaternion parentTurn;
    parentTurn.SetEuler(0.3f, 1.1f, 0.0f);
    Place("cart", Vector3(5, 1, -2), parentTurn);
    ASSERT_TRUE(mpHero->GetNode()->AttachToParent(Agent::FindAgent(Symbol("cart"))->GetNode(), false));
    Quaternion targetTurn;
    targetTurn.SetEuler(0.0f, -2.0f, 0.4f);
    Place("crate", Vector3(-3, 2, 7), targetTurn);

    Call("PathAgentMatchAgent('hero', 'crate')");
    ExpectNear(mpHero->GetWorldPosition(), Vector3(-3, 2, 7));
    // Two perpendicular directions fix the whole rotation. Comparing quaternion components could
    // fail on equal rotations, as q and -q turn alike.
    const Quaternion rotation = mpHero->GetWorldRotation();
    ExpectNear(rotation.Rotate(Vector3(0, 0, 1)), targetTurn.Rotate(Vector3(0, 0, 1)));
    ExpectNear(rotation.Rotate(Vector3(0, 1, 0)), targetTurn.Rotate(Vector3(0, 1, 0)));
}

// With no parent the local and world places are the same, so the target's can be taken over
// without conversion.
TEST_F(PathAgentFacingTest, MatchAgentWithoutAParentCopiesThePlace)
{
    Quaternion targetTurn;
    targetTurn.SetEuler(0.0f, 2.5f, 0.0f);
    Place("crate", Vector3(2, 0, -4), targetTurn);
    Call("PathAgentMatchAgent('hero', 'crate')");
    ExpectNear(mpHero->GetWorldPosition(), Vector3(2, 0, -4));
    ExpectNear(Forward(), targetTurn.Rotate(Vector3(0, 0, 1)));
    // A missing target changes nothing.
    Call("PathAgentMatchAgent('hero', 'nobody')");
    ExpectNear(mpHero->GetWorldPosition(), Vector3(2, 0, -4));
}

} // namespace
