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
        GiveCameraAgents<shadow_test::OrthoShadowCamera>();
    }
};

// The light comes from above and beyond the cube, to the camera's right; the
// cube stands above the floor, so its shadow falls apart from it, in front of
// it and to the left.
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
    // A light that casts shadows only darkens: the sun is two lights in one
    // place, its light and its shadows.
    AddLight("sunlight", LightType::eDirectional, Vector3(-3.0f, 6.0f, 2.0f), Vector3(0.45f, -1.0f, -0.35f),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    Ptr<Agent> sun = AddLight("sun", LightType::eDirectionalShadows, Vector3(-3.0f, 6.0f, 2.0f),
                              Vector3(0.45f, -1.0f, -0.35f), Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlaceCamera(Vector3(0.0f, 4.5f, -6.0f), Vector3(0.0f, 0.5f, 0.0f));
    UseAfterEffects();
    Frame();
    Frame();
    // The frame placed the light's one shadow camera on the cube.
    LightInstance* light = ModuleOf<LightInstance>(*sun);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->GetShadowCamera(0), nullptr);
    const Image image = ReadBack();
    ASSERT_EQ(image.GetWidth(), kWidth);
    // The floor in the cube's shadow is dark; beside it, lit.
    const auto grey = [&](uint32_t x, uint32_t y) { return velmora_test::PixelAt(image.GetLevel(0), x, y) & 0xFFu; };
    EXPECT_LT(grey(40, 45), 0x10u);
    EXPECT_GT(grey(70, 60), 0x80u);
    EXPECT_TRUE(velmora_test::MatchesReferencePng(
        image.GetLevel(0),
        std::string(VELMORA_SOURCE_DIR) + "/Engine/GameEngine/renderobjects/tests/shadows/images/cube-shadow.png",
        {4, 8}));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

} // namespace
} // namespace meshscene_test
