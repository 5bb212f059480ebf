// The renderer's cameras of the draws laid out by a projection alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "render/screenspace/ProjectionCameras.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/ScopedProjectionCameras.h"

namespace {

TEST(ProjectionCamerasTest, AreSharedByTheirExactMatrixAndLocked)
{
    render_test::ScopedProjectionCameras cameras;
    Matrix4 projection;
    Matrix4::PerspectiveFovRH(projection, 0.8f, 1.5f, 0.1f, 100.0f);
    Camera* first = ProjectionCameras::ForProjection(projection);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ProjectionCameras::ForProjection(projection), first);
    EXPECT_EQ(std::memcmp(first->GetProjectionMatrix().m, projection.m, sizeof(projection.m)), 0);
    EXPECT_TRUE(first->GetViewMatrix().IsIdentity(1e-30f));
    EXPECT_FALSE(first->GetAgent());
    // Locked: its projection never changes.
    first->SetOrthographic(false);
    first->SetFOV(30.0f);
    EXPECT_EQ(std::memcmp(first->GetProjectionMatrix().m, projection.m, sizeof(projection.m)), 0);

    Matrix4 nextBit = projection;
    uint32_t bits = 0;
    std::memcpy(&bits, &nextBit.m[2][2], sizeof(bits));
    ++bits;
    std::memcpy(&nextBit.m[2][2], &bits, sizeof(bits));
    Camera* second = ProjectionCameras::ForProjection(nextBit);
    EXPECT_NE(second, first);
    EXPECT_EQ(ProjectionCameras::ForProjection(nextBit), second);
    EXPECT_EQ(ProjectionCameras::GetCount(), 2);

    // The engine's shutdown releases them.
    ProjectionCameras::Clear();
    EXPECT_EQ(ProjectionCameras::GetCount(), 0);
}

// What the effects read of them: the fields of view of an unset (-1 degree)
// 4:3 field of view by the window's aspect, a far clip of -1.
TEST(ProjectionCamerasTest, AnswerAsAnAgentlessCameraWithNoSettings)
{
    render_test::ScopedProjectionCameras cameras;
    Camera* camera = ProjectionCameras::ForProjection(Matrix4());
    EXPECT_EQ(camera->GetFarClip(), -1.0f);
    float horizontal = 7.0f, vertical = 8.0f;
    camera->GetAspectAndFOV(horizontal, vertical);
    EXPECT_EQ(horizontal, 7.0f) << "left as they are without a game window";
    EXPECT_EQ(vertical, 8.0f);

    render_test::SizedWindow window(800, 400);
    camera->GetAspectAndFOV(horizontal, vertical);
    const float expected = float(double(-1.0f) / double(4.0f / 3.0f) * double(3.14159265358979323846f / 180.0f));
    EXPECT_EQ(vertical, expected);
    EXPECT_EQ(horizontal, expected * 2.0f);
}

} // namespace
