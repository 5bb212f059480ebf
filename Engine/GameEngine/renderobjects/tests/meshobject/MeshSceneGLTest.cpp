// Mesh agents drawn by the frame driver on the headless OpenGL device with
// the built effects, compared with small reference pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Four quadrants: red, green, blue, white (rows downwards).
std::vector<uint32_t> Quadrants()
{
    return {0xFFFF2020u, 0xFF20FF20u, 0xFF2020FFu, 0xFFFFFFFFu};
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
    EXPECT_EQ(RenderLines(), std::vector<std::string>());
}

} // namespace
} // namespace meshscene_test
