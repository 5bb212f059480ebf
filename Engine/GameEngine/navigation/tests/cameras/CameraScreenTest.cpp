/*
 * Checks how the camera maps between world points, viewport pixels, window pixels and normalized
 * positions, and how its pixel scale follows depth. The fixture gives the camera an off-origin,
 * turned pose, and tests that want round numbers put it back at the origin first. The answers
 * depend on the window size and the forced viewport, so a test sets those through mWindow or
 * ForceAspect before it asks the camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CameraMath.h"
#include "CameraTestSupport.h"

namespace camera_test {
namespace {

class CameraScreenTest : public OneCameraTest {
protected:
    void SetUp() override
    {
        OneCameraTest::SetUp();
        Place(*mAgent, kEye, kTurn);
    }

    static constexpr Vector3 kEye{1.0f, 2.0f, -3.0f};
    // The axis has unit length (0.36 + 0.64 = 1) and leans off the world axes, so swapped or
    // negated components show up in the round trip.
    inline static const Quaternion kTurn{Vector3(0.6f, 0.8f, 0.0f), 0.7f};
};

TEST_F(CameraScreenTest, StraightAheadIsTheCentreAndTheViewersLeftIsLeftOfIt)
{
    Place(*mAgent, Vector3(), Quaternion());
    Vector3 out;
    mpCamera->WorldToScreen(out, Vector3(0, 0, 10));
    // x and y are fractions of the viewport, z is the depth in world units.
    EXPECT_EQ(out, Vector3(0.5f, 0.5f, 10.0f));
    mpCamera->WorldToScreen(out, Vector3(1, 1, 10));
    EXPECT_LT(out.x, 0.5f);
    EXPECT_LT(out.y, 0.5f);
    // Behind the camera the position mirrors through the centre.
    mpCamera->WorldToScreen(out, Vector3(1, 0, -10));
    EXPECT_GT(out.x, 0.5f);
    EXPECT_EQ(out.z, -10.0f);
    // In the eye plane: a millionth behind.
    mpCamera->WorldToScreen(out, Vector3(1, 0, 0));
    // This is the float nearest to -1e-6, hence the exact compare; a depth of 0 would leave x
    // without a finite value.
    EXPECT_EQ(out.z, -9.999999974752427e-07f);
    EXPECT_TRUE(std::isfinite(out.x));

    mpCamera->ScreenToWorld(out, 400, 300);
    EXPECT_EQ(out, Vector3(0, 0, 1));
    mpCamera->ScreenToWorldPoint(out, 400, 300, 10.0f, false);
    EXPECT_EQ(out, Vector3(0, 0, 10));
}

// From a pixel to a world ray and a world point, and back to the pixel, at
// several window sizes and through the letterboxed forced aspect.
TEST_F(CameraScreenTest, PixelsRoundTripThroughTheWorld)
{
    struct Size {
        int width, height;
        bool forced;
    };
    const Size sizes[] = {{800, 600, false}, {1280, 720, false}, {333, 777, false}, {1024, 768, true}};
    for (const Size& size : sizes) {
        if (size.forced)
            ForceAspect(size.width, size.height);
        else
            mWindow->Resize(size.width, size.height);
        Rect viewport;
        RenderDevice::GetViewportRect(viewport);
        if (size.forced) {
            // The rect holds edges, not sizes: 671 - 96 gives the height of 575.
            EXPECT_EQ(viewport, (Rect{0, 96, 1024, 671}));
        }
        const int width = viewport.Width();
        const int height = viewport.Height();
        // Integer steps: 600 / 4 visits rows 0 to 600 with both edges, while 575 / 4 = 143 stops
        // at row 572.
        for (int py = 0; py <= height; py += height / 4) {
            for (int px = 0; px <= width; px += width / 5) {
                Vector3 direction;
                mpCamera->ScreenToWorld(direction, px, py);
                EXPECT_NEAR(direction.Length(), 1.0f, 1e-6f);
                // 7 is a distance along the ray, not a depth, so below only the sign of screen.z
                // is checked.
                const Vector3 far = kEye + direction * 7.0f;
                Vector3 screen;
                mpCamera->WorldToScreen(screen, far);
                EXPECT_NEAR(screen.x * float(width), float(px), 2e-3f) << size.width << " " << px << "," << py;
                EXPECT_NEAR(screen.y * float(height), float(py), 2e-3f) << size.width << " " << px << "," << py;
                EXPECT_GT(screen.z, 0.0f);

                // The same pixel in window coordinates lies below the bar.
                Vector3 point;
                mpCamera->ScreenToWorldPoint(point, px + viewport.left, py + viewport.top, 4.0f, true);
                mpCamera->WorldToScreen(screen, point);
                // Here the 4 passed in is a depth, so it has to come back as z.
                EXPECT_NEAR(screen.z, 4.0f, 1e-5f);
                EXPECT_NEAR(screen.x * float(width), float(px), 2e-3f);
                EXPECT_NEAR(screen.y * float(height), float(py), 2e-3f);

                Vector3 fromWindow;
                mpCamera->WindowToWorld(fromWindow, px + viewport.left, py + viewport.top);
                // Exact on purpose: both calls must reach the same direction for the same pixel.
                EXPECT_EQ(fromWindow, direction);
            }
        }
    }
}

TEST_F(CameraScreenTest, TheForcedAspectClampsPixelsToTheViewport)
{
    ForceAspect(1024, 768);
    Vector3 inside;
    Vector3 outside;
    mpCamera->ScreenToWorld(inside, 1024, 0);
    // Clamps to x = 1024, y = 0, the corner asked for above.
    mpCamera->ScreenToWorld(outside, 5000, -40);
    EXPECT_EQ(outside, inside);
    Vector2 viewport;
    mpCamera->WindowToViewport(viewport, Vector2(10.0f, 100.0f));
    // 100 - 96 rows of bar = 4; there is no bar at the left.
    EXPECT_EQ(viewport, Vector2(10.0f, 4.0f));
    Vector2 scaled;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mpCamera->NormalizedToViewport(scaled, Vector2(0.5f, 2.0f));
    // 1024 / (16 / 9) rounds down to 575 rows.
    EXPECT_EQ(scaled, Vector2(512.0f, 575.0f));
    // NaN has to end at 0 like a negative value.
    mpCamera->NormalizedToViewport(scaled, Vector2(nan, -1.0f));
    EXPECT_EQ(scaled, Vector2(0.0f, 0.0f));
}

TEST_F(CameraScreenTest, WithoutAWindowOrAViewportTheMappingsGiveTheirFixedAnswers)
{
    mWindow->Resize(0, 0);
    Vector3 out;
    EXPECT_EQ(mpCamera->ScreenToWorld(out, 1, 1), Vector3(0, 0, 1));
    // An empty window gives the forward vector here, a missing one (below) gives zero.
    EXPECT_EQ(mpCamera->ScreenToWorldPoint(out, 1, 1, 5.0f, false), Vector3(0, 0, 1));
    mWindow.reset();
    EXPECT_EQ(mpCamera->WorldToScreen(out, Vector3(0, 0, 5)), Vector3(0, 0, 0));
    EXPECT_EQ(mpCamera->ScreenToWorld(out, 1, 1), Vector3(0, 0, 1));
    EXPECT_EQ(mpCamera->ScreenToWorldPoint(out, 1, 1, 5.0f, false), Vector3(0, 0, 0));
    Vector2 viewport(9.0f, 9.0f);
    EXPECT_EQ(mpCamera->WindowToViewport(viewport, Vector2(3, 4)), Vector2(0, 0));
    // The point lies 10 ahead of the eye, so the 0 comes from the missing window and not from the
    // depth.
    EXPECT_EQ(mpCamera->GetPixelScale(kEye + kTurn.Rotate(Vector3(0, 0, 10))), 0.0f);
}

TEST_F(CameraScreenTest, PixelScaleFollowsTheDepthWithinItsClamps)
{
    Place(*mAgent, Vector3(), Quaternion());
    // The angle itself is scaled by the aspect, not its tangent.
    const double horizontal = VerticalAngle(60.0) * 800.0 / 600.0;
    const double perUnit = std::tan(horizontal / 2.0) * 0.2;
    struct Case {
        float depth, maxDepth, minDepth, used;
    };
    // A limit of 0 is off, and limits act on the size of the depth while its sign stays: -30 with
    // a maximum of 20 gives -20, -3 with a minimum of 8 gives -8.
    const Case cases[] = {{10, 0, 0, 10}, {-30, 20, 0, -20}, {5, 0, 8, 8}, {-3, 20, 8, -8}, {15, 20, 8, 15}};
    for (const Case& c : cases)
        EXPECT_NEAR(mpCamera->GetPixelScaleClamped(Vector3(1, 2, c.depth), c.maxDepth, c.minDepth), perUnit * c.used,
                    1e-6)
            << c.depth;
    EXPECT_NEAR(mpCamera->GetPixelScale(Vector3(0, 0, 10)), perUnit * 10, 1e-6);
}

} // namespace
} // namespace camera_test
