/*
 * Checks the camera's sphere, box and point tests in two ways. The two agreement tests build their
 * own five planes in double precision, walk a grid of offsets for each camera placement and
 * compare the answers, leaving out cases too close to a plane for float and double to be sure to
 * agree. They also count the outcomes, so that a run in which nearly everything was skipped or
 * fell on one side fails. The other tests use chosen values to pin exact edges, the culling
 * switch, the clip distances and the effect of moving the node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CameraMath.h"
#include "CameraTestSupport.h"

namespace camera_test {
namespace {

// Spheres and boxes on a grid around the camera, in its own frame.
std::vector<Vector3> LocalOffsets()
{
    // 7 x 6 x 6 = 252 offsets: x from -4.2 to 4.2, y from -3 to 3 and z from -3 to 12, so some lie
    // behind the camera.
    std::vector<Vector3> offsets;
    for (int x = -6; x <= 6; x += 2)
        for (int y = -5; y <= 5; y += 2)
            for (int z = -3; z <= 12; z += 3)
                offsets.emplace_back(float(x) * 0.7f, float(y) * 0.6f, float(z));
    return offsets;
}

// Answers of the test's own planes (camera space, double) for a sphere; a
// case within `margin` of a plane decides nothing and is skipped.
bool SphereInside(const DPlane (&planes)[5], const D3& centre, double radius, double margin, bool& decided)
{
    decided = true;
    bool visible = true;
    for (const DPlane& plane : planes) {
        // Distances grow toward the inside, so the sum falls below 0 only when the whole sphere is
        // outside this plane. With radius 1.2 and distance -1.2005 the sum is -0.0005, which a
        // margin of 0.001 leaves undecided.
        const double s = plane.Distance(centre) + radius;
        // One close plane is enough to drop the case, even when another plane clearly rejects the
        // sphere.
        if (std::fabs(s) < margin)
            decided = false;
        if (s < 0)
            visible = false;
    }
    return visible;
}

class CameraCullingTest : public OneCameraTest {
protected:
    // The test's planes of the camera as the 800 x 600 window shapes them.
    static void Planes(DPlane (&planes)[5])
    {
        // These numbers have to match the camera the fixture sets up, or the comparisons fail. It
        // is the angle itself that is multiplied by 800 / 600, not its tangent.
        const double vertical = VerticalAngle(60.0);
        PerspectivePlanes(0.01, vertical * 800.0 / 600.0, vertical, planes);
    }
};

TEST_F(CameraCullingTest, SpheresAgreeWithAnIndependentFrustumForEveryPlacement)
{
    DPlane planes[5];
    Planes(planes);
    int decided = 0;
    int visible = 0;
    for (const Placement& place : kPlacements) {
        Place(*mAgent, place.position, place.rotation);
        for (const Vector3& offset : LocalOffsets()) {
            // The sphere's centre placed in the world through an object
            // transform and scaled by its largest axis.
            const Transform object(Quaternion(Vector3(0, 0, 1), 0.3f), Vector3(0.5f, -0.25f, 1.0f));
            const Vector3 scale(0.5f, 1.5f, 1.0f);
            const D3 world = Rotate(place.rotation, D3(offset)) + D3(place.position);
            // Taken back through the object transform, so that the camera, applying that transform
            // again, finds the sphere at the grid point.
            const Vector3 centre =
                object.InverseTransformPoint(Vector3(float(world.x), float(world.y), float(world.z)));
            const Sphere sphere(centre, 0.8f);

            bool sure = false;
            // Worked out again from the float centre instead of using the offset, so the rounding
            // of the inverse transform is in the expected answer too. The last argument turns the
            // rotation round, from world to camera.
            const D3 local = Rotate(place.rotation, D3(object.TransformPoint(centre)) - D3(place.position), true);
            // The scale acts on the radius only, by its largest axis: 0.8 * 1.5 = 1.2.
            const bool expected = SphereInside(planes, local, 0.8 * 1.5, 1e-3, sure);
            if (!sure)
                continue;
            ++decided;
            visible += expected;
            EXPECT_EQ(mpCamera->IsSphereVisible(sphere, object, scale), expected)
                << offset.x << " " << offset.y << " " << offset.z;
        }
    }
    // Both answers were asked often enough to matter.
    EXPECT_GT(visible, 100);
    EXPECT_GT(decided - visible, 100);
}

TEST_F(CameraCullingTest, BoxesAgreeWithAnIndependentFrustumInWorldAndObjectSpace)
{
    DPlane planes[5];
    Planes(planes);
    // Off centre on y and z, so a mixed-up corner or sign can change the answer. Scaled, it spans
    // -1 to 1 on x, -0.25 to 0.75 on y and -0.5 to 0.25 on z.
    const BoundingBox box(Vector3(-0.5f, -0.25f, -1.0f), Vector3(0.5f, 0.75f, 0.5f));
    const Vector3 scale(2.0f, 1.0f, 0.5f);
    int visible = 0;
    int hidden = 0;
    int inside = 0;
    for (const Placement& place : kPlacements) {
        Place(*mAgent, place.position, place.rotation);
        for (const Vector3& offset : LocalOffsets()) {
            const Quaternion turn(Vector3(0, 1, 0), 0.4f);
            const D3 world = Rotate(place.rotation, D3(offset)) + D3(place.position);
            const Transform object(turn, Vector3(float(world.x), float(world.y), float(world.z)));

            bool sure = true;
            bool expectVisible = true;
            bool expectInside = true;
            // Visible means that no single plane has all eight corners outside. A box beyond a
            // corner of the frustum can pass this without touching it, and the camera is expected
            // to answer the same. Inside means that every corner is within every plane.
            for (const DPlane& plane : planes) {
                bool anyIn = false;
                for (int i = 0; i < 8; ++i) {
                    // The three bits of i choose max or min per axis: i = 5 takes max x, min y and
                    // max z.
                    const Vector3 corner((i & 1) ? box.mMax.x : box.mMin.x, (i & 2) ? box.mMax.y : box.mMin.y,
                                         (i & 4) ? box.mMax.z : box.mMin.z);
                    const D3 scaled(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
                    // The order matters: scale in the box's own axes, then turn, then move to the
                    // world position.
                    const D3 w = Rotate(turn, scaled) + world;
                    const double s = plane.Distance(Rotate(place.rotation, w - D3(place.position), true));
                    if (std::fabs(s) < 1e-3)
                        sure = false;
                    // Strict here and not strict below, but a corner exactly on a plane is within
                    // the margin, so such a box is skipped. EdgesCountAsTheTestsSay covers that
                    // case.
                    anyIn |= s > 0;
                    expectInside &= s >= 0;
                }
                expectVisible &= anyIn;
            }
            if (!sure)
                continue;
            (expectVisible ? visible : hidden)++;
            inside += expectInside;
            EXPECT_EQ(mpCamera->IsBoundingBoxVisible(box, object, scale), expectVisible);
            EXPECT_EQ(mpCamera->IsBoxInside(box, object, scale), expectInside);
            // The local queries take no transform, so the frustum must be brought into the
            // object's space first. They must then agree with the world-space ones.
            mpCamera->SetLocalFrustum(object);
            EXPECT_EQ(mpCamera->IsLocalBoxVisible(box, scale), expectVisible);
            EXPECT_EQ(mpCamera->IsLocalBoxInside(box, scale), expectInside);
        }
    }
    EXPECT_GT(visible, 50);
    EXPECT_GT(hidden, 50);
    // An inside box is counted as visible too, so this is a part of the visible count.
    EXPECT_GT(inside, 20);
}

// An orthographic camera has axis-aligned sides, so the edges are exact.
TEST_F(CameraCullingTest, EdgesCountAsTheTestsSay)
{
    mpCamera->SetOrthographic(true);
    NavigationCamera::UpdateAllProjections();
    mpCamera->SetOrthoParams(-5.0f, 5.0f, 5.0f, -5.0f, 0.1f, 100.0f);
    const Transform none;
    // A unit sphere touching plane A (x <= 5) from outside is visible.
    EXPECT_TRUE(mpCamera->IsSphereVisible(Sphere(Vector3(6.0f, 0, 10), 1.0f), none, NavigationCamera::kUnitScale));
    // At x = 6 the centre is 1 outside the plane and the radius makes up for it exactly, giving 0;
    // at 6.0001 the sum is just below 0.
    EXPECT_FALSE(mpCamera->IsSphereVisible(Sphere(Vector3(6.0001f, 0, 10), 1.0f), none, NavigationCamera::kUnitScale));
    // A box lying on the plane fails it in the visibility test but passes
    // the containment tests.
    const BoundingBox onPlane(Vector3(5.0f, -1, 5), Vector3(5.0f, 1, 6));
    // Every corner has x = 5 and so distance 0. Visibility asks for a corner strictly inside,
    // containment only that none is outside.
    EXPECT_FALSE(mpCamera->IsBoundingBoxVisible(onPlane, none, NavigationCamera::kUnitScale));
    mpCamera->SetLocalFrustum(none);
    EXPECT_TRUE(mpCamera->IsLocalBoxInside(onPlane));
    EXPECT_FALSE(mpCamera->IsLocalBoxVisible(onPlane));
    EXPECT_TRUE(mpCamera->IsBoxInside(onPlane, none, NavigationCamera::kUnitScale));
    // No far plane: a box far beyond the far clip is still visible.
    const BoundingBox far(Vector3(-1, -1, 500), Vector3(1, 1, 600));
    EXPECT_TRUE(mpCamera->IsBoundingBoxVisible(far, none, NavigationCamera::kUnitScale));
}

TEST_F(CameraCullingTest, CullingOffPassesBoxesButNotSpheres)
{
    SetKey(*mAgent, "Cull Objects", false);
    const Transform none;
    const BoundingBox behind(Vector3(-1, -1, -10), Vector3(1, 1, -9));
    EXPECT_TRUE(mpCamera->IsBoundingBoxVisible(behind, none, NavigationCamera::kUnitScale));
    mpCamera->SetLocalFrustum(none);
    EXPECT_TRUE(mpCamera->IsLocalBoxVisible(behind));
    EXPECT_TRUE(mpCamera->IsLocalBoxInside(behind));
    // The switch does not reach these last two queries: world-space containment and the sphere
    // test still reject what lies behind the camera.
    EXPECT_FALSE(mpCamera->IsBoxInside(behind, none, NavigationCamera::kUnitScale));
    EXPECT_FALSE(mpCamera->IsSphereVisible(Sphere(Vector3(0, 0, -10), 1.0f), none, NavigationCamera::kUnitScale));
}

TEST_F(CameraCullingTest, PointsAreBoundedByTheClipDistancesAndTheSides)
{
    // Both clip distances are inclusive, 0.01 and 200. Unlike boxes, which have no far plane,
    // points are also cut off at the far distance.
    EXPECT_TRUE(mpCamera->IsPointInLocalFrustum(Vector3(0, 0, 0.01f)));
    EXPECT_TRUE(mpCamera->IsPointInLocalFrustum(Vector3(0, 0, 200.0f)));
    EXPECT_FALSE(mpCamera->IsPointInLocalFrustum(Vector3(0, 0, 200.001f)));
    EXPECT_FALSE(mpCamera->IsPointInLocalFrustum(Vector3(0, 0, 0.005f)));
    // At depth 10 a sideways offset of 3 is within the sides, while 20 across or 20 down is not.
    EXPECT_TRUE(mpCamera->IsPointInLocalFrustum(Vector3(3, 0, 10)));
    EXPECT_FALSE(mpCamera->IsPointInLocalFrustum(Vector3(20, 0, 10)));
    EXPECT_FALSE(mpCamera->IsPointInLocalFrustum(Vector3(0, -20, 10)));
}

TEST_F(CameraCullingTest, MovingTheNodeMovesTheWorldPlanes)
{
    // Sphere and camera settings stay the same and only the node turns, so planes kept from before
    // the turn would still answer true. Afterwards the centre is at depth -10, too far back for a
    // radius of 1 to reach the near plane.
    const Sphere ahead(Vector3(0, 0, 10), 1.0f);
    EXPECT_TRUE(mpCamera->IsSphereVisible(ahead, Transform(), NavigationCamera::kUnitScale));
    // Turned half a turn the sphere is behind the camera.
    Place(*mAgent, Vector3(), Quaternion(Vector3(0, 1, 0), 3.1415927f));
    EXPECT_FALSE(mpCamera->IsSphereVisible(ahead, Transform(), NavigationCamera::kUnitScale));
}

} // namespace
} // namespace camera_test
