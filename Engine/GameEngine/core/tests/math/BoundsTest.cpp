/*
 * Checks boxes, spheres and rectangles against results worked out by hand, many of them placed
 * just on either side of a boundary. Plain shapes come first, then pairs where each shape has its
 * own placement and must be brought into a common frame before comparing. Tables are used where
 * one routine has many distinct cases. Whether touching counts differs between routines, so the
 * exact-boundary cases fix that rule for each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math/BoundingBox.h"
#include "core/math/Rect.h"
#include "core/math/Sphere.h"

namespace {

constexpr float kPi = 3.14159265f;
const BoundingBox kUnit(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));

// Puts the position first so that most placements need only an x value, although the transform
// takes its rotation first.
Transform At(float x, float y = 0, float z = 0, const Quaternion& rot = Quaternion())
{
    return Transform(rot, Vector3(x, y, z));
}

TEST(BoundingBoxTest, ExtendAndCorners)
{
    BoundingBox box;
    box.SetToPoint(Vector3(0, 0, 0));
    box.Extend(Vector3(1, -1, 2));
    EXPECT_EQ(box.mMin, Vector3(0, -1, 0));
    EXPECT_EQ(box.mMax, Vector3(1, 0, 2));
    box.Extend(Vector3(-2, 5, 1));
    EXPECT_EQ(box.mMin, Vector3(-2, -1, 0));
    EXPECT_EQ(box.mMax, Vector3(1, 5, 2));

    Vector3 v;
    EXPECT_EQ(box.GetCorner(0, v), box.mMax);
    // Index 0 has the maximum on each axis and 7 the minimum. Index 5, binary 101, has the minimum
    // in x and z and the maximum in y.
    EXPECT_EQ(box.GetCorner(7, v), box.mMin);
    EXPECT_EQ(box.GetCorner(5, v), Vector3(-2, 5, 0));
    EXPECT_EQ(box.GetCenter(v), Vector3(-0.5f, 2, 1));
    EXPECT_EQ(box.GetHalfExtents(v), Vector3(1.5f, 3, 1));
    EXPECT_EQ(box.ClampPoint(v, Vector3(9, -9, 1.5f)), Vector3(1, -1, 1.5f));
    Sphere s;
    box.GetBoundingSphere(s);
    EXPECT_EQ(s.mCenter, Vector3(-0.5f, 2, 1));
    // The sides are 3, 6 and 2, so the diagonal is the root of 49 and the radius is half of it,
    // 3.5.
    EXPECT_FLOAT_EQ(s.mRadius, std::sqrt(9.0f + 36.0f + 4.0f) * 0.5f);
}

TEST(BoundingBoxTest, DefaultsAreZero)
{
    BoundingBox box;
    EXPECT_EQ(box.mMin, Vector3());
    EXPECT_EQ(box.mMax, Vector3());
    Sphere s;
    EXPECT_EQ(s.mRadius, 0.0f);
    Rect r;
    EXPECT_EQ(r, (Rect{0, 0, 0, 0}));
    TRect<float> tr;
    EXPECT_EQ(tr.left, 0.0f);
    EXPECT_EQ(tr.right, 0.0f);
    EXPECT_EQ(tr.top, 0.0f);
    EXPECT_EQ(tr.bottom, 0.0f);
}

TEST(BoundingBoxTest, FacesTable)
{
    const BoundingBox box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    struct Case {
        int face;
        int forward, backward;
        Vector3 center;
    };
    // Faces are single bits: 1 and 2 are the high and low y sides, 4 and 8 the high and low x
    // sides, 16 and 32 the high and low z sides. Going forward visits 1, 16, 8, 32, 4, 2 and
    // returns to 1; backward is the exact reverse. Values that name no face step to 0 and get the
    // centre of face 16.
    const Case cases[] = {
        {1, 16, 2, {1, 4, 3}}, {2, 1, 4, {1, 0, 3}},  {4, 2, 32, {2, 2, 3}}, {8, 32, 16, {0, 2, 3}},
        {16, 8, 1, {1, 2, 6}}, {32, 4, 8, {1, 2, 0}}, {64, 0, 0, {1, 2, 6}}, {0, 0, 0, {1, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(BoundingBox::NextFace(c.face, true), c.forward);
        EXPECT_EQ(BoundingBox::NextFace(c.face, false), c.backward);
        Vector3 center;
        EXPECT_EQ(box.GetFaceCenter(center, c.face), c.center);
        // The invalid values share the centre of face 16, so looking that point up would not give
        // them back.
        if (c.forward != 0) {
            EXPECT_EQ(box.GetFaceOfPoint(center), c.face);
        }
    }
    // A point near two faces names the z face first; off every face it is the bottom.
    EXPECT_EQ(box.GetFaceOfPoint(Vector3(2, 4, 6 + 1e-7f)), 16);
    // This point lies on the edge between faces 4 and 1, and the x face wins over the y face.
    EXPECT_EQ(box.GetFaceOfPoint(Vector3(2, 4, 3)), 4);
    EXPECT_EQ(box.GetFaceOfPoint(Vector3(1, 2, 3)), 2);

    BoundingBox grown = box;
    // The vector is an amount to add, not a point to reach: the top moves from 4 to 4 + 1 = 5, and
    // the other components are ignored.
    grown.GrowFace(1, Vector3(9, 1, 9));
    grown.GrowFace(8, Vector3(-1, 9, 9));
    grown.GrowFace(32, Vector3(9, 9, -2));
    // 3 combines two bits and is not a face, so the box must stay as it is.
    grown.GrowFace(3, Vector3(9, 9, 9));
    EXPECT_EQ(grown.mMin, Vector3(-1, 0, -2));
    EXPECT_EQ(grown.mMax, Vector3(2, 5, 6));
}

TEST(BoundingBoxTest, IntersectsSphere)
{
    // The nearest box point is (0.5, 0, 0), at distance 0.5, and a radius of exactly that counts
    // as contact.
    EXPECT_TRUE(kUnit.IntersectsSphere(Sphere(Vector3(1, 0, 0), 0.5f))); // touching
    EXPECT_FALSE(kUnit.IntersectsSphere(Sphere(Vector3(1, 0, 0), 0.49f)));
    // Corner region uses the true distance.
    EXPECT_FALSE(kUnit.IntersectsSphere(Sphere(Vector3(1, 1, 0), 0.7f)));
    // The nearest point is the edge at (0.5, 0.5, 0), about 0.7071 away, so 0.7 misses and 0.71
    // hits.
    EXPECT_TRUE(kUnit.IntersectsSphere(Sphere(Vector3(1, 1, 0), 0.71f)));
    EXPECT_TRUE(kUnit.IntersectsSphere(Sphere(Vector3(0, 0, 0), 0)));
}

TEST(BoundingBoxTest, IntersectsTriangleTable)
{
    struct Case {
        const char* name;
        Vector3 a, b, c;
        bool hit;
    };
    // The hits include triangles with no vertex in the box. The diagonal one lies in the plane x +
    // y = 0, which runs through the box centre. The plane z = 0 of the near miss also cuts the
    // box, yet its triangle starts at x = 2, so testing the plane alone is not enough.
    const Case cases[] = {
        {"vertex inside", {0, 0, 0}, {5, 5, 5}, {5, 6, 5}, true},
        {"all beyond one face", {1, -5, -5}, {1, 5, -5}, {2, 0, 5}, false},
        {"edge through a face", {-2, 0, 0}, {2, 0.1f, 0}, {0, 5, 5}, true},
        {"large triangle through the middle", {-10, -10, 0.1f}, {10, -10, 0.1f}, {0, 20, 0.1f}, true},
        {"plane cuts but triangle misses", {2, 2, 0}, {4, 2, 0}, {2, 4, 0}, false},
        {"diagonal plane with vertices outside", {3, -3, -3}, {-3, 3, -3}, {0, 0, 9}, true},
        {"degenerate triangle outside", {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kUnit.IntersectsTriangle(c.a, c.b, c.c), c.hit) << c.name;
}

TEST(BoundingBoxTest, IntersectRay)
{
    Vector3 hit(9, 9, 9);
    // The result is the bit of the face the ray enters, here the low x side, and 0 means a miss.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-5, 0, 0), Vector3(1, 0, 0), &hit), 8);
    EXPECT_EQ(hit, Vector3(-0.5f, 0, 0));
    EXPECT_EQ(kUnit.IntersectRay(Vector3(0.1f, 5, 0.2f), Vector3(0, -1, 0), &hit), 1);
    EXPECT_NEAR(hit.y, 0.5f, 1e-6f);
    // The hit point is optional; with null only the face is returned.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(0, 0, 5), Vector3(0, 0, -1), nullptr), 16);
    // Misses: pointing away, passing beside, too short to arrive.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-5, 0, 0), Vector3(-1, 0, 0), &hit), 0);
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-5, 2, 0), Vector3(1, 0, 0), &hit), 0);
    // The reach is a limited multiple of the direction. The box is 4999.5 directions away here and
    // is missed, while the short ray further down needs 500 and arrives.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-5000, 0, 0), Vector3(1, 0, 0), &hit), 0);
    // A start inside is its own hit.
    EXPECT_NE(kUnit.IntersectRay(Vector3(0.1f, 0.2f, 0.3f), Vector3(1, 0, 0), &hit), 0);
    EXPECT_EQ(hit, Vector3(0.1f, 0.2f, 0.3f));
    // A short ray that ends inside still reports the entry point on the box.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-1, 0, 0), Vector3(0.001f, 0, 0), &hit), 8);
    EXPECT_NEAR(hit.x, -0.5f, 1e-6f);
    // Zero direction from outside: no hit, no NaN.
    EXPECT_EQ(kUnit.IntersectRay(Vector3(-1, 0, 0), Vector3(0, 0, 0), &hit), 0);
}

TEST(BoundingBoxTest, CollideOrientedTable)
{
    const Quaternion yaw45(Vector3::Up, kPi / 4);
    struct Case {
        const char* name;
        BoundingBox a;
        Transform pa;
        BoundingBox b;
        Transform pb;
        bool hit;
    };
    // A box turned by 45 degrees reaches 0.7071 along x, so with the other's 0.5 it spans 1.2071:
    // a distance of 1.2 collides and 1.3 does not. With both turned, the reach is 1.4142, which
    // separates the 1.464 and 1.38 cases. In the last case the origins are about 2.69 apart. The
    // true farthest corners reach 1.414 each, enough to meet, while the stored minimum and maximum
    // corners reach only 1 each.
    const Case cases[] = {
        {"0.9 apart", kUnit, At(0), kUnit, At(0.9f), true},
        {"1.1 apart", kUnit, At(0), kUnit, At(1.1f), false},
        {"2 apart", kUnit, At(0), kUnit, At(2), false},
        {"face to face", kUnit, At(0), kUnit, At(1), true},
        {"rotated corner reaches", kUnit, At(0), kUnit, At(1.2f, 0, 0, yaw45), true},
        {"rotated corner short", kUnit, At(0), kUnit, At(1.3f, 0, 0, yaw45), false},
        // Edge against edge: only the cross axis Y x Z separates these.
        {"edges apart", kUnit, At(0, 0, 0, yaw45), kUnit, At(1.464f, 0, 0, Quaternion(Vector3(0, 0, 1), kPi / 4)),
         false},
        {"edges crossing", kUnit, At(0, 0, 0, yaw45), kUnit, At(1.38f, 0, 0, Quaternion(Vector3(0, 0, 1), kPi / 4)),
         true},
        // A box whose farthest corner is neither stored corner.
        {"off-centre origin", BoundingBox(Vector3(-1, 0, 0), Vector3(0, 1, 0)), At(0),
         BoundingBox(Vector3(0, -1, 0), Vector3(1, 0, 0)), At(-1.9f, 1.9f, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoundingBox::CollideOriented(c.a, c.pa, c.b, c.pb), c.hit) << c.name;
        // Swapping the boxes changes whose frame and axes are used first, but must not change the
        // answer.
        EXPECT_EQ(BoundingBox::CollideOriented(c.b, c.pb, c.a, c.pa), c.hit) << c.name << " (swapped)";
    }
}

TEST(BoundingBoxTest, ContainsOriented)
{
    const BoundingBox big(Vector3(-2, -2, -2), Vector3(2, 2, 2));
    // The inner box ends at 1.5 + 0.5 = 2, exactly on the outer face, and that still counts as
    // contained. At 1.6 it sticks out by 0.1.
    EXPECT_TRUE(BoundingBox::ContainsOriented(big, At(0), kUnit, At(1.5f)));
    EXPECT_FALSE(BoundingBox::ContainsOriented(big, At(0), kUnit, At(1.6f)));
    EXPECT_TRUE(
        BoundingBox::ContainsOriented(big, At(10, 0, 0, Quaternion(Vector3::Up, kPi / 2)), kUnit, At(10, 0, 1.4f)));
    EXPECT_FALSE(
        BoundingBox::ContainsOriented(big, At(10, 0, 0, Quaternion(Vector3::Up, kPi / 2)), kUnit, At(10, 0, 1.6f)));
    // 90 degrees keeps the inner box axis-aligned in the outer frame.
    const BoundingBox slab(Vector3(-1, -0.1f, -0.1f), Vector3(1, 0.1f, 0.1f));
    // A quarter turn points the slab's long side along z, where the outer slab is only 0.1 deep. A
    // half turn maps the slab onto itself.
    EXPECT_FALSE(BoundingBox::ContainsOriented(slab, At(0), slab, At(0, 0, 0, Quaternion(Vector3::Up, kPi / 2))));
    EXPECT_TRUE(BoundingBox::ContainsOriented(slab, At(0), slab, At(0, 0, 0, Quaternion(Vector3::Up, kPi))));
}

TEST(BoundingBoxTest, PlacedSphereTests)
{
    const Transform boxPlace = At(10, 0, 0, Quaternion(Vector3::Up, kPi / 2));
    // The box face is at x = 10.5 and the sphere centre at 11, so the radius has to cover 0.5.
    EXPECT_TRUE(BoundingBox::CollideSphereOriented(kUnit, boxPlace, Sphere(Vector3(0, 0, 0), 0.51f), At(11)));
    EXPECT_FALSE(BoundingBox::CollideSphereOriented(kUnit, boxPlace, Sphere(Vector3(0, 0, 0), 0.4f), At(11)));
    // Generous at the corners: the grown box, not the rounded one.
    EXPECT_TRUE(BoundingBox::CollideSphereOriented(kUnit, At(0), Sphere(), At(0.9f, 0.9f, 0.9f)) == false);
    // Growing the box by 0.45 gives 0.95 on each axis, which takes in 0.9. The real distance to
    // the corner is about 0.69, so an exact test would say no.
    EXPECT_TRUE(BoundingBox::CollideSphereOriented(kUnit, At(0), Sphere(Vector3(), 0.45f), At(0.9f, 0.9f, 0.9f)));

    // The sphere needs offset plus radius within 0.5: 0.1 + 0.3 fits, 0.3 + 0.3 does not.
    EXPECT_TRUE(BoundingBox::ContainsSphereOriented(kUnit, boxPlace, Sphere(Vector3(0, 0, 0.1f), 0.3f), At(10)));
    EXPECT_FALSE(BoundingBox::ContainsSphereOriented(kUnit, boxPlace, Sphere(Vector3(0, 0, 0.3f), 0.3f), At(10)));

    // The box corners are the root of 0.75, about 0.866, from the centre. A radius equal to that
    // distance is not enough, so the last case is false.
    EXPECT_TRUE(Sphere::ContainsBoxOriented(Sphere(Vector3(), 0.9f), At(10), kUnit, boxPlace));
    EXPECT_FALSE(Sphere::ContainsBoxOriented(Sphere(Vector3(), 0.86f), At(10), kUnit, boxPlace));
    EXPECT_FALSE(Sphere::ContainsBoxOriented(Sphere(Vector3(), std::sqrt(0.75f)), At(0), kUnit, At(0)));
}

TEST(SphereTest, PlacedSpheres)
{
    const Sphere a(Vector3(1, 0, 0), 1), b(Vector3(0, 0, 0), 1);
    const Transform turned = At(0, 0, 0, Quaternion(Vector3::Up, kPi / 2)); // centre -> (0, 0, -1)
    EXPECT_TRUE(Sphere::CollideOriented(a, At(0), b, At(1.9f)));
    EXPECT_FALSE(Sphere::CollideOriented(a, At(0), b, At(3))); // touching is not a collision
    // The turned centre is 1.5 from the other one, under the radius sum of 2. Without applying the
    // rotation the distance would be about 2.69 and the test would fail.
    EXPECT_TRUE(Sphere::CollideOriented(a, turned, b, At(0, 0, -2.5f)));
    EXPECT_TRUE(Sphere::ContainsOriented(Sphere(Vector3(), 3), At(0), a, At(0.5f)));
    // The inner sphere ends at 1 + 1 + 1 = 3, exactly on the outer surface, which does not count
    // as contained here.
    EXPECT_FALSE(Sphere::ContainsOriented(Sphere(Vector3(), 3), At(0), a, At(1)));
}

TEST(SphereTest, ContainsAndUnion)
{
    const Sphere outer(Vector3(), 1);
    EXPECT_TRUE(Sphere::Contains(outer, Sphere(Vector3(0.5f, 0, 0), 0.5f)));
    // There is a small tolerance: reaching 1.00009 passes against a radius of 1, and 1.0002 fails.
    EXPECT_TRUE(Sphere::Contains(outer, Sphere(Vector3(0.5f, 0, 0), 0.50009f)));
    EXPECT_FALSE(Sphere::Contains(outer, Sphere(Vector3(0.5f, 0, 0), 0.5002f)));
    // A sphere with radius 0 is treated as empty, so it is contained wherever it lies.
    EXPECT_TRUE(Sphere::Contains(outer, Sphere(Vector3(100, 0, 0), 0)));

    Sphere out;
    // Along x the pair covers -1 to 4, which gives centre 1.5 and radius 2.5.
    Sphere(Vector3(0, 0, 0), 1).Union(Sphere(Vector3(3, 0, 0), 1), out);
    EXPECT_EQ(out.mCenter, Vector3(1.5f, 0, 0));
    EXPECT_EQ(out.mRadius, 2.5f);
    const Sphere other(Vector3(4, 5, 6), 2);
    // An empty sphere adds nothing on either side of the union, not even its centre point.
    Sphere().Union(other, out);
    EXPECT_EQ(out.mCenter, other.mCenter);
    EXPECT_EQ(out.mRadius, other.mRadius);
    other.Union(Sphere(Vector3(-9, 0, 0), 0), out);
    EXPECT_EQ(out.mCenter, other.mCenter);
    EXPECT_EQ(out.mRadius, other.mRadius);
    // The second sphere ends at 2, inside the first, so the larger one is kept unchanged.
    Sphere(Vector3(), 5).Union(Sphere(Vector3(1, 0, 0), 1), out);
    EXPECT_EQ(out.mRadius, 5.0f);
}

TEST(SphereTest, IntersectsConeTable)
{
    const float cos30 = std::cos(kPi / 6);
    struct Case {
        const char* name;
        Sphere s;
        bool hit;
    };
    // The cone opens 30 degrees to each side of z and is 10 long. The point (4, 0, 3) is 4 cos 30
    // - 3 sin 30, about 1.96, from the side, so 1.9 falls short and 2.0 reaches. At z = 5 the cone
    // is about 2.89 wide, which takes in x = 2.8. The last centre is about 1.58 from the apex,
    // beyond its radius of 1.
    const Case cases[] = {
        {"on the axis", {{0, 0, 5}, 0.1f}, true},
        {"beyond the length", {{0, 0, 11}, 0.5f}, false},
        {"holds the apex", {{0.2f, 0, 0}, 0.5f}, true},
        {"behind the apex", {{0, 0, -3}, 1}, false},
        {"outside the side", {{4, 0, 3}, 0.5f}, false},
        {"short of the side", {{4, 0, 3}, 1.9f}, false},
        {"reaching over the side", {{4, 0, 3}, 2.0f}, true},
        {"just inside the angle", {{2.8f, 0, 5}, 0.01f}, true},
        {"beside the apex, out of reach", {{0, 1.5f, -0.5f}, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s.IntersectsCone(Vector3(), Vector3::Forward, 10, cos30), c.hit) << c.name;
}

TEST(RectTest, SerializedOrderIsLeftRightTopBottom)
{
    Rect r;
    r.left = 1;
    r.top = 2;
    r.right = 3;
    r.bottom = -4;
    unsigned char bytes[Rect::kSerializedSize];
    r.WriteBytes(bytes);
    // Four little-endian 32-bit integers; -4 in two's complement is FC FF FF FF. The distinct
    // values expose a swap of top and right.
    const unsigned char expect[16] = {1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(bytes, expect, 16));
    Rect back;
    back.ReadBytes(bytes);
    EXPECT_EQ(back, r);
    EXPECT_EQ(r.Width(), 2);
    // Height is bottom minus top, -4 - 2, and an inverted rectangle keeps its negative size.
    EXPECT_EQ(r.Height(), -6);
}

} // namespace
