#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/nodes/Node.h"
#include "scene/tests/AgentTestSupport.h"
#include "scene/tests/CameraTestSupport.h"

namespace scene_test {
namespace {

using Names = std::vector<std::string>;

const Quaternion kTurnedAround{0.0f, 1.0f, 0.0f, 0.0f}; // half a turn about y

// A live scene with a hero that has a mesh and cameras on agents of the
// scene's records; the hero faces +z and the cameras look along -z unless
// turned.
class CamerasFacingAgentTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        mpScene = &NewScene("A.scene");
        mpScene->Initialize();
        mpHero = MakeAgent(*mpScene, "Hero");
        mCameras.mMeshes[mpHero.get()] = BoundingBox(Vector3(-1.0f, 0.0f, -1.0f), Vector3(1.0f, 2.0f, 1.0f));
    }

    LayerCamera* AddCamera(const char* name, const Vector3& position, const Quaternion& rotation = kTurnedAround)
    {
        Scene::AgentInfo* record = mpScene->AddAgent(name, Handle<PropertySet>());
        mpScene->CreateAgentFromInfo(record);
        Node* node = record->mpAgent->GetNode();
        node->SetWorldPosition(position);
        node->SetWorldRotation(rotation);
        return mCameras.Give(*record->mpAgent);
    }

    Names Facing(DCArray<Ptr<Camera>> out = {})
    {
        mpScene->GetCamerasFacingAgent(*mpHero, out);
        Names names;
        for (const Ptr<Camera>& camera : out)
            names.push_back(camera->GetAgent()->GetName().ToStdString());
        return names;
    }

    Node* Bone(const char* name, Node* parent, const Vector3& position)
    {
        Node* bone = AddBone(*mpHero, name, mUpper);
        if (parent)
            bone->AttachToParent(parent, false);
        bone->SetLocalPosition(position);
        return bone;
    }

    FakeUpperModules mUpper;
    FakeCameras mCameras;
    Scene* mpScene = nullptr;
    Ptr<Agent> mpHero;
};

TEST_F(CamerasFacingAgentTest, BackFacingAndBlindCamerasAreLeftOutAndTheRestSortedByDistance)
{
    AddCamera("Far", Vector3(0.0f, 1.0f, 9.0f));
    AddCamera("Behind", Vector3(0.0f, 1.0f, -5.0f), Quaternion::Identity);
    AddCamera("Near", Vector3(0.0f, 1.0f, 3.0f));
    AddCamera("Side", Vector3(5.0f, 1.0f, 0.0f));
    AddCamera("Blind", Vector3(0.0f, 1.0f, 2.0f))->mVisibleBoxes = 0;
    EXPECT_EQ(Facing(), (Names{"Near", "Side", "Far"}));

    // Turned around, the hero faces the camera that was behind it.
    mpHero->GetNode()->SetWorldRotation(kTurnedAround);
    EXPECT_EQ(Facing(), Names{"Behind"});
}

TEST_F(CamerasFacingAgentTest, WithoutAMeshNothingIsAddedOrSorted)
{
    LayerCamera* far = AddCamera("Far", Vector3(0.0f, 1.0f, 9.0f));
    LayerCamera* near = AddCamera("Near", Vector3(0.0f, 1.0f, 3.0f));
    mCameras.mMeshes.clear();
    DCArray<Ptr<Camera>> out;
    out.Add(Ptr<Camera>(far));
    out.Add(Ptr<Camera>(near));
    EXPECT_EQ(Facing(out), (Names{"Far", "Near"}));
    EXPECT_TRUE(far->mAskedBoxes.empty());
}

TEST_F(CamerasFacingAgentTest, AHeadDecidesByItsOwnDirectionAndItsBoxAroundTheHead)
{
    // Neck with head (and an eye below it) and jaw; the hero is moved and
    // turned around so the box must be taken in its own frame.
    Node* neck = Bone("neck", nullptr, Vector3(0.0f, 1.3f, 0.0f));
    Node* head = Bone("head", neck, Vector3(0.0f, 0.2f, 0.0f));
    Bone("eye", head, Vector3(0.0f, 0.0f, 0.1f));
    Bone("jaw", neck, Vector3(0.0f, 0.1f, 0.3f));
    mpHero->GetNode()->SetWorldPosition(Vector3(10.0f, 0.0f, 0.0f));
    mpHero->GetNode()->SetWorldRotation(kTurnedAround);

    LayerCamera* front = AddCamera("Front", Vector3(10.0f, 1.0f, -4.0f), Quaternion::Identity);
    AddCamera("Back", Vector3(10.0f, 1.0f, 4.0f));
    LayerCamera* cut = AddCamera("Cut", Vector3(10.0f, 1.0f, -6.0f), Quaternion::Identity);
    cut->mVisibleBoxes = 1; // sees the mesh, not the head
    EXPECT_EQ(Facing(), Names{"Front"});

    ASSERT_EQ(front->mAskedBoxes.size(), 2u);
    const BoundingBox& box = front->mAskedBoxes[1];
    const float expected[2][3] = {{-0.05f, 1.35f, -0.05f}, {0.05f, 1.55f, 0.35f}};
    const Vector3* corners[2] = {&box.mMin, &box.mMax};
    for (int corner = 0; corner < 2; ++corner) {
        SCOPED_TRACE(corner == 0 ? "min" : "max");
        EXPECT_NEAR(corners[corner]->x, expected[corner][0], 1e-5f);
        EXPECT_NEAR(corners[corner]->y, expected[corner][1], 1e-5f);
        EXPECT_NEAR(corners[corner]->z, expected[corner][2], 1e-5f);
    }

    // The head turned away from the front camera: the root's direction no
    // longer counts.
    head->SetLocalRotation(kTurnedAround);
    EXPECT_EQ(Facing(), Names{"Back"});
}

} // namespace
} // namespace scene_test
