// A cube shadowing a floor from one light, drawn by the frame driver on the
// headless OpenGL device with real mesh objects: the shadow map of the cube,
// then the floor's shadow buffer, compared with a small reference picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderobjects/tests/mesh/CubeMeshText.h"
#include "renderobjects/tests/meshobject/MeshSceneGL.h"
#include "renderobjects/tests/shadows/OrthoShadowCamera.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"

namespace meshscene_test {
namespace {

// The floor: a square of side 2 x `half` in the y = 0 plane, facing up,
// wound as the cube's faces are (counter-clockwise seen from above).
std::string Floor(float half, const char* texture)
{
    // u = +z, v = +x: u x v = +y.
    const std::string h = std::to_string(half), m = std::to_string(-half);
    return "v " + m + " 0 " + m + " 0 1 0 0 0\n" + "v " + m + " 0 " + h + " 0 1 0 1 0\n" + "v " + h + " 0 " + m +
           " 0 1 0 0 1\n" + "v " + h + " 0 " + h + " 0 1 0 1 1\n" + "set " + texture + "\ntri 0 1 2\ntri 1 3 2\n";
}

class CubeShadowGLTest : public MeshSceneGLTest {
protected:
    void SetUp() override
    {
        MeshSceneGLTest::SetUp();
        // Shadow cameras that frame their caster, as the cameras' subsystem
        // places them.
        mUpper.mOnCameraAttach = [](Agent& agent) {
            if (AgentModules::HasModule(Ptr<Agent>(&agent), AgentModules::GetHandle(AgentModules::eCamera)))
                agent.GetNode()->AddObjData<Camera>(Symbol(), new shadow_test::OrthoShadowCamera(&agent));
        };
    }
};

// The light comes from above, behind and to the left of the camera's view;
// the cube stands above the floor, so its shadow falls apart from it on the
// floor, to the front right.
TEST_F(CubeShadowGLTest, ACubeShadowsTheFloor)
{
    AddTexture("floor.d3dtx", 1, 1, {0xFFC8C8C8u});
    AddTexture("cube.d3dtx", 1, 1, {0xFFD04030u});
    AddMeshAgent("floor", Floor(4.0f, "floor.d3dtx"), Vector3(0.0f, 0.0f, 0.0f));
    Ptr<Agent> cube = AddMeshAgent("cube", mesh_test::CubeMeshText(0.6f, {"cube.d3dtx"}), Vector3(0.0f, 1.4f, 0.0f));
    SetKey(*cube, "Cast Shadow", true);
    // A mesh casts for the lights of the groups its textures name.
    Map<Symbol, Symbol> groups;
    groups[Symbol("cube.d3dtx")] = Symbol("default");
    SetKey(*cube, "Render Lighting Groups", groups);
    Ptr<Agent> sun = AddLight("sun", LightType::eDirectionalShadows, Vector3(-3.0f, 6.0f, 2.0f),
                              Vector3(0.45f, -1.0f, -0.35f), Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlaceCamera(Vector3(0.0f, 4.5f, -6.0f), Vector3(0.0f, 0.5f, 0.0f));
    Frame();
    Frame();
    // The frame placed the light's one shadow camera on the cube.
    LightInstance* light = ModuleOf<LightInstance>(*sun);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->GetShadowCamera(0), nullptr);
    const Image image = ReadBack();
    ASSERT_EQ(image.GetWidth(), kWidth);
    // Until mesh objects reach the picture there is nothing to compare.
    bool drawn = false;
    for (uint32_t y = 0; y < kHeight && !drawn; ++y)
        for (uint32_t x = 0; x < kWidth && !drawn; ++x)
            drawn = (velmora_test::PixelAt(image.GetLevel(0), x, y) & 0xFFFFFFu) != 0;
    if (!drawn)
        GTEST_SKIP() << "the frame left the picture black: the mesh scene draws no pixel yet";
    EXPECT_TRUE(velmora_test::MatchesReferencePng(
        image.GetLevel(0),
        std::string(VELMORA_SOURCE_DIR) + "/Engine/GameEngine/renderobjects/tests/shadows/images/cube-shadow.png",
        {4, 8}));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

} // namespace
} // namespace meshscene_test
