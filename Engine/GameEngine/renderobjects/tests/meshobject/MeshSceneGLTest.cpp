// Mesh agents drawn by the frame driver on the headless OpenGL device with
// the built effects, compared with small reference pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "renderobjects/tests/mesh/CubeMeshText.h"
#include "renderobjects/tests/meshobject/MeshSceneGL.h"
#include "scene/lights/LightType.h"

namespace meshscene_test {
namespace {

// A square of side 2 in the z = 0 plane facing -z (towards a camera on -z),
// its texture's top row at the top.
std::string Square(const char* texture)
{
    return std::string("v -1 -1 0 0 0 -1 0 1\n"
                       "v 1 -1 0 0 0 -1 1 1\n"
                       "v -1 1 0 0 0 -1 0 0\n"
                       "v 1 1 0 0 0 -1 1 0\n"
                       "set ") +
           texture + "\ntri 0 2 1\ntri 1 2 3\n";
}

// A cube of side 2 around the origin in one triangle set.
std::string Cube(const char* texture)
{
    return mesh_test::CubeMeshText(1.0f, {texture});
}

// Four quadrants: red, green, blue, white (rows downwards).
std::vector<uint32_t> Quadrants()
{
    return {0xFFFF2020u, 0xFF20FF20u, 0xFF2020FFu, 0xFFFFFFFFu};
}

// 4 x 4 checks of a warm and a cool colour.
std::vector<uint32_t> Checks()
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels.push_back((x + y) & 1 ? 0xFFE0A040u : 0xFF4080C0u);
    return texels;
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return pixel >> shift & 0xFF;
}

TEST_F(MeshSceneGLTest, FrameOfMeshesAndLightsRunsWithoutRenderErrors)
{
    AddTexture("quadrants.d3dtx", 2, 2, Quadrants());
    AddMeshAgent("square", Square("quadrants.d3dtx"), Vector3(0.0f, 0.0f, 0.0f));
    AddLight("sun", LightType::eDirectional, Vector3(0.0f, 0.0f, -4.0f), Vector3(0.0f, 0.0f, 1.0f),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlaceCamera(Vector3(0.0f, 0.0f, -4.0f), Vector3(0.0f, 0.0f, 0.0f));
    Frame();
    Frame();
    const Image image = ReadBack();
    ASSERT_EQ(image.GetWidth(), kWidth);
    // A corner lies outside the square: the frame's clear colour, black.
    const uint32_t corner = velmora_test::PixelAt(image.GetLevel(0), 1, 1);
    EXPECT_EQ(corner & 0xFFFFFFu, 0u) << std::hex << corner;
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

// The checked cube's scene: turned to show three faces, lit by a point light
// above, to the left and in front, and a dim cool light from the right so the
// faces the lamp misses show.
class CubeSceneGLTest : public MeshSceneGLTest {
protected:
    const Quaternion mCubeTurn =
        Quaternion(Vector3(0.0f, 1.0f, 0.0f), 0.6f) * Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.45f);

    void LightAndDrawTheCube()
    {
        AddLight("lamp", LightType::ePointLight, Vector3(-3.0f, 3.0f, -4.0f), Vector3(0.0f, 0.0f, 1.0f),
                 Color(1.0f, 0.9f, 0.8f, 1.0f));
        AddLight("fill", LightType::eDirectional, Vector3(4.0f, 2.0f, -3.0f), Vector3(-1.0f, -0.4f, 0.7f),
                 Color(0.3f, 0.35f, 0.45f, 1.0f));
        PlaceCamera(Vector3(0.0f, 0.0f, -6.0f), Vector3(0.0f, 0.0f, 0.0f));
        Frame();
        Frame();
    }
};

TEST_F(CubeSceneGLTest, TexturedLitMesh)
{
    AddTexture("checks.d3dtx", 4, 4, Checks());
    AddMeshAgent("cube", Cube("checks.d3dtx"), Vector3(0.0f, 0.0f, 0.0f), mCubeTurn);
    LightAndDrawTheCube();
    EXPECT_TRUE(MatchesReference("mesh-textured-lit.png"));
    const Image image = ReadBack();
    // The middle is on the cube, lit; a corner is the clear colour.
    const uint32_t middle = velmora_test::PixelAt(image.GetLevel(0), kWidth / 2, kHeight / 2);
    EXPECT_GT(Channel(middle, 16) + Channel(middle, 8) + Channel(middle, 0), 90u) << std::hex << middle;
    EXPECT_EQ(velmora_test::PixelAt(image.GetLevel(0), 0, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

// The checked cube skinned to two bones through a test skeleton at its bind
// pose (every bone where the agent is, reference poses the identity): the
// same picture as the rigid cube.
TEST_F(CubeSceneGLTest, SkinnedMeshAtBindPose)
{
    meshobject_test::TestMixers mixers;
    meshobject_test::TestSkeleton skeleton;
    AddTexture("checks.d3dtx", 4, 4, Checks());
    Ptr<Agent> cube =
        AddMeshAgent("cube", Cube("checks.d3dtx"), Vector3(0.0f, 0.0f, 0.0f), mCubeTurn, [](D3DMesh& mesh) {
            SkinToBones(mesh, {"root", "top"});
        });
    skeleton.mAgentWorld = cube->GetWorldTransform();
    skeleton.mBones = {skeleton.mAgentWorld, skeleton.mAgentWorld};
    mixers.mSkeletons[cube.get()] = &skeleton;
    LightAndDrawTheCube();
    EXPECT_GT(skeleton.mUpdates, 0);
    EXPECT_TRUE(MatchesReference("mesh-skinned-bind-pose.png"));
    EXPECT_TRUE(MatchesReference("mesh-textured-lit.png", {8, 24}));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

// A half-transparent red square in front of an opaque checked one, half
// over it: where they overlap the checks show through the red.
TEST_F(MeshSceneGLTest, AlphaBlendedMeshOverOpaqueMesh)
{
    AddTexture("checks.d3dtx", 4, 4, Checks());
    AddTexture("red.d3dtx", 1, 1, {0xFFFF0000u});
    AddMeshAgent("back", Square("checks.d3dtx"), Vector3(-0.5f, 0.0f, 1.0f));
    Ptr<Agent> front = AddMeshAgent("front", Square("red.d3dtx"), Vector3(0.7f, 0.0f, 0.0f));
    SetKey(*front, "Render Constant Alpha", 0.5f);
    AddLight("ambient", LightType::eLocalAmbientLight, Vector3(0.0f, 0.0f, -4.0f), Vector3(0.0f, 0.0f, 1.0f),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    AddLight("sun", LightType::eDirectional, Vector3(0.0f, 0.0f, -4.0f), Vector3(0.0f, 0.0f, 1.0f),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlaceCamera(Vector3(0.0f, 0.0f, -6.0f), Vector3(0.0f, 0.0f, 0.0f));
    Frame();
    Frame();
    EXPECT_TRUE(MatchesReference("mesh-alpha-over-opaque.png"));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

} // namespace
} // namespace meshscene_test
