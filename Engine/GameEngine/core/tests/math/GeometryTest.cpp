/*
 * Tests point, segment, triangle and plane queries, texture-space frames and polynomial solvers,
 * mostly with tables of small whole numbers. Each group mixes ordinary cases with degenerate input
 * such as zero-length segments, flat triangles or NaN, where a division could otherwise spoil the
 * result. Outputs are often preset to a marker value, so a failed call can be shown to have
 * written nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/Geometry.h"

namespace {

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExpectNear(const Vector3& v, const Vector3& e, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

TEST(GeometryTest, PointLineDistance)
{
    // The line runs along x without end, so the point's x of 5 does not matter and the distance is
    // the root of 9 + 16.
    EXPECT_FLOAT_EQ(PointLineDistance(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(5, 3, 4)), 5.0f);
    EXPECT_FLOAT_EQ(PointLineDistance(Vector3(0, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0)), std::sqrt(2.0f));
    // a = b: the distance to a.
    EXPECT_FLOAT_EQ(PointLineDistance(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(GeometryTest, NearestPoints)
{
    const Vector3 a(0, 0, 0), b(2, 0, 0);
    Vector3 out;
    // Projections outside the segment are clamped to the nearer end, and a segment of zero length
    // answers with its single point.
    EXPECT_EQ(NearestPointOnSegment(out, a, b, Vector3(5, 1, 0)), b);
    EXPECT_EQ(NearestPointOnSegment(out, a, b, Vector3(-1, 1, 0)), a);
    EXPECT_EQ(NearestPointOnSegment(out, a, b, Vector3(0.5f, 0, 0)), Vector3(0.5f, 0, 0));
    EXPECT_EQ(NearestPointOnSegment(out, a, b, Vector3(1.5f, 3, -2)), Vector3(1.5f, 0, 0));
    EXPECT_EQ(NearestPointOnSegment(out, a, a, Vector3(1, 1, 1)), a);

    // The answer at z = 5 lies past the second vector at z = 2, so that vector gives the direction
    // and does not end the ray. Behind the start, the start itself is returned.
    EXPECT_EQ(ClosestPointOnRay(out, a, Vector3(0, 0, 2), Vector3(1, 1, 5)), Vector3(0, 0, 5));
    EXPECT_EQ(ClosestPointOnRay(out, a, Vector3(0, 0, 2), Vector3(1, 1, -5)), a);
    EXPECT_EQ(ClosestPointOnRay(out, a, Vector3(0, 0, 0), Vector3(1, 1, 5)), a);
}

TEST(GeometryTest, ClosestPointsBetweenSegmentsTable)
{
    struct Case {
        const char* name;
        Vector3 p1, q1, p2, q2;
        Vector3 c1, c2;
    };
    // Clamping one segment can move the best point on the other, so there are cases for either and
    // for both. Parallel segments have no single answer, and point-like segments have no
    // direction; both would lead to a zero divisor in the general formula.
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, {1, 0, 0}, {1, 0, 1}},
        {"second clamped", {0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 3, 1}, {1, 0, 0}, {1, 1, 1}},
        {"first clamped", {0, 0, 0}, {2, 0, 0}, {3, -1, 1}, {3, 1, 1}, {2, 0, 0}, {3, 0, 1}},
        {"both clamped", {0, 0, 0}, {2, 0, 0}, {3, 1, 1}, {3, 3, 1}, {2, 0, 0}, {3, 1, 1}},
        // Every pairing here is 1 apart; the first endpoint pairing found is kept.
        {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, {2, 0, 0}, {2, 1, 0}},
        {"parallel apart", {0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {7, 1, 0}, {2, 0, 0}, {5, 1, 0}},
        {"first a point", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, {1, 1, 1}, {1, 0, 0}},
        {"both points", {1, 1, 1}, {1, 1, 1}, {4, 5, 1}, {4, 5, 1}, {1, 1, 1}, {4, 5, 1}},
        {"collinear", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, {1, 0, 0}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 o1(9, 9, 9), o2(9, 9, 9);
        ClosestPointsBetweenSegments(c.p1, c.q1, c.p2, c.q2, &o1, &o2);
        ASSERT_TRUE(Finite(o1) && Finite(o2));
        ExpectNear(o1, c.c1);
        ExpectNear(o2, c.c2);
        Vector3 only1;
        // The second output may be null, and leaving it out must not change the first.
        ClosestPointsBetweenSegments(c.p1, c.q1, c.p2, c.q2, &only1, nullptr);
        EXPECT_EQ(only1, o1);
    }
}

TEST(GeometryTest, PointInTriangle)
{
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    EXPECT_TRUE(PointInTriangle(Vector3(1, 1, 0), a, b, c));
    EXPECT_TRUE(PointInTriangle(Vector3(1, 1, 7), a, b, c)); // off the plane: the prism
    // Corners and edges count as inside; (2, 2, 0) below lies on the slanted edge x + y = 4.
    EXPECT_TRUE(PointInTriangle(a, a, b, c));
    EXPECT_TRUE(PointInTriangle(Vector3(2, 0, 0), a, b, c));
    EXPECT_TRUE(PointInTriangle(Vector3(2, 2, 0), a, b, c));
    EXPECT_FALSE(PointInTriangle(Vector3(3, 3, 0), a, b, c));
    EXPECT_FALSE(PointInTriangle(Vector3(-0.1f, 1, 0), a, b, c));
    // Either winding.
    EXPECT_TRUE(PointInTriangle(Vector3(1, 1, 0), a, c, b));
    // Zero-area triangles hold nothing.
    EXPECT_FALSE(PointInTriangle(a, a, a, a));
    // All three corners lie on the x axis, so even a point between them is rejected.
    EXPECT_FALSE(PointInTriangle(Vector3(1, 0, 0), a, b, Vector3(2, 0, 0)));
}

TEST(GeometryTest, ClosestPointOnTriangle)
{
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    Vector3 out;
    // Above the inside of the triangle the answer is the perpendicular foot, which just drops the
    // z of 5.
    EXPECT_EQ(ClosestPointOnTriangle(out, Vector3(1, 1, 5), a, b, c), Vector3(1, 1, 0));
    EXPECT_EQ(ClosestPointOnTriangle(out, Vector3(-1, -1, 1), a, b, c), a);
    ExpectNear(ClosestPointOnTriangle(out, Vector3(2, -3, 0), a, b, c), Vector3(2, 0, 0));
    // The point is past the slanted edge x + y = 4, and moving back by 1 in x and y lands on it at
    // (2, 2, 0).
    ExpectNear(ClosestPointOnTriangle(out, Vector3(3, 3, 1), a, b, c), Vector3(2, 2, 0));
    // A degenerate triangle answers with the nearest point of its edges.
    ExpectNear(ClosestPointOnTriangle(out, Vector3(1, 5, 0), a, b, Vector3(2, 0, 0)), Vector3(1, 0, 0));
    ExpectNear(ClosestPointOnTriangle(out, Vector3(1, 5, 0), a, a, a), a);
}

TEST(GeometryTest, IntersectRayPlaneTable)
{
    const float ground[4] = {0, 1, 0, 0};
    // A plane is stored as normal and offset, with normal · p + offset = 0 on the plane, so -2
    // means y = 2.
    const float shifted[4] = {0, 1, 0, -2}; // y = 2
    struct Case {
        const char* name;
        Vector3 start, through;
        const float* plane;
        bool hit;
        Vector3 at;
    };
    // The second point only gives the direction. The slanted ray drops 1 per step from y = 4, so
    // it meets y = 2 after two steps, beyond that point. Planes behind the start are misses, as
    // are rays with no direction.
    const Case cases[] = {
        {"down onto the ground", {1, 5, 1}, {1, 4, 1}, ground, true, {1, 0, 1}},
        {"slanted onto y = 2", {0, 4, 0}, {1, 3, 0}, shifted, true, {2, 2, 0}},
        {"parallel", {0, 5, 0}, {1, 5, 0}, ground, false, {}},
        {"plane behind", {0, 5, 0}, {0, 6, 0}, ground, false, {}},
        {"start equals through", {0, 5, 0}, {0, 5, 0}, ground, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that a miss leaves the output untouched.
        Vector3 out(9, 9, 9);
        EXPECT_EQ(IntersectRayPlane(c.start, c.through, c.plane, out), c.hit);
        if (c.hit)
            ExpectNear(out, c.at);
        else
            EXPECT_EQ(out, Vector3(9, 9, 9));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[4] = {0, nan, 0, 0};
    Vector3 out;
    // Comparisons with NaN are false, so a range check written the wrong way round would let these
    // through as hits.
    EXPECT_FALSE(IntersectRayPlane(Vector3(0, 5, 0), Vector3(0, 4, 0), bad, out));
    EXPECT_FALSE(IntersectRayPlane(Vector3(0, nan, 0), Vector3(0, 4, 0), ground, out));
}

TEST(GeometryTest, CollinearOverlapTable)
{
    struct Case {
        const char* name;
        Vector3 a, b, c, d;
        bool overlap;
        int first, second;
    };
    // The results are indices into a, b, c, d, counted from 0, naming the two ends of the shared
    // stretch. In the first case a-b covers 0 to 2 and c-d covers 1 to 3, so the overlap 1 to 2
    // runs from c to b and gives 2 and 1. Their order is part of the check. Segments of zero
    // length never overlap.
    const Case cases[] = {
        {"c and b", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true, 2, 1},
        {"a-b inside c-d", {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {3, 0, 0}, true, 0, 1},
        {"c-d inside a-b", {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {2, 0, 0}, true, 2, 3},
        {"a and d", {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {2, 0, 0}, true, 0, 3},
        {"reversed c-d", {0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, true, 1, 3},
        {"a and c", {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {0, 0, 0}, true, 0, 2},
        {"disjoint", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false, -1, -1},
        {"not collinear", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, false, -1, -1},
        {"a-b a point", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {3, 0, 0}, false, -1, -1},
        {"c-d a point", {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int first = -1, second = -1;
        EXPECT_EQ(CollinearOverlap(c.a, c.b, c.c, c.d, first, second), c.overlap);
        if (c.overlap) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
    }
}

TEST(GeometryTest, TangentFrame)
{
    const Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 0, 3);
    Vector3 t, b;
    TangentFrame(p0, p1, p2, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), t, b);
    // The triangle sides are 2 and 3 long, yet both vectors come out with length 1.
    ExpectNear(t, Vector3(1, 0, 0));
    ExpectNear(b, Vector3(0, 0, 1));
    Vector3 only;
    // The single-vector versions must match the combined one exactly, not just closely.
    EXPECT_EQ(Tangent(only, p0, p1, p2, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)), t);
    EXPECT_EQ(Bitangent(only, p0, p1, p2, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)), b);
    // Mirrored mapping flips the tangent.
    TangentFrame(p0, p1, p2, Vector2(0, 0), Vector2(-1, 0), Vector2(0, 1), t, b);
    ExpectNear(t, Vector3(-1, 0, 0));
    // Degenerate mapping.
    TangentFrame(p0, p1, p2, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), t, b);
    // All corners share one texture coordinate, so no direction can be found and zero vectors are
    // returned.
    EXPECT_EQ(t, Vector3());
    EXPECT_EQ(b, Vector3());
}

TEST(GeometryTest, SolveQuadraticTable)
{
    struct Case {
        float a, b, c;
        bool solved;
        float r1, r2;
    };
    // Two distinct real roots are required. For 2, 4, -6 the discriminant is 16 + 48 = 64, giving
    // (-4 ± 8) / 4, that is 1 and -3.
    const Case cases[] = {
        {1, 0, -1, true, -1, 1}, {1, 0, 1, false, 0, 0},  {1, 0, 0, false, 0, 0},  // a double root counts as none
        {1, -3, 2, true, 2, 1},  {2, 4, -6, true, -3, 1}, {0, 2, -4, false, 0, 0}, // not a quadratic
    };
    for (const Case& c : cases) {
        float x1 = 99, x2 = 99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, x1, x2), c.solved) << c.a << "," << c.b << "," << c.c;
        if (c.solved) {
            // Sorting both pairs keeps the order of the roots out of the check.
            float lo = std::min(x1, x2), hi = std::max(x1, x2);
            EXPECT_FLOAT_EQ(lo, std::min(c.r1, c.r2));
            EXPECT_FLOAT_EQ(hi, std::max(c.r1, c.r2));
        } else {
            EXPECT_EQ(x1, 99.0f);
            EXPECT_EQ(x2, 99.0f);
        }
    }
}

TEST(GeometryTest, SolveCubicTable)
{
    float x[3];
    // These are the coefficients of (x - 1)(x - 2)(x - 3). Here the order 3, 1, 2 is checked as
    // well.
    ASSERT_TRUE(SolveCubic(1, -6, 11, -6, x[0], x[1], x[2]));
    EXPECT_NEAR(x[0], 3, 1e-4f);
    EXPECT_NEAR(x[1], 1, 1e-4f);
    EXPECT_NEAR(x[2], 2, 1e-4f);

    // This is (x - 1) cubed; unlike the quadratic, a repeated root is accepted and must come out
    // exactly.
    ASSERT_TRUE(SolveCubic(1, -3, 3, -1, x[0], x[1], x[2]));
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[1], 1.0f);
    EXPECT_EQ(x[2], 1.0f);

    // 2(x + 1)(x - 0.5)(x - 4): leading coefficient divided out.
    ASSERT_TRUE(SolveCubic(2, -7, -5, 4, x[0], x[1], x[2]));
    // Only the set of roots matters here, so they are sorted first.
    std::sort(x, x + 3);
    EXPECT_NEAR(x[0], -1, 1e-4f);
    EXPECT_NEAR(x[1], 0.5f, 1e-4f);
    EXPECT_NEAR(x[2], 4, 1e-4f);

    // One real root, a = 0 and NaN write nothing.
    float y[3] = {7, 7, 7};
    // x cubed = 8 has the single real root 2, and the solver reports success only with three real
    // roots, counting repeats.
    EXPECT_FALSE(SolveCubic(1, 0, 0, -8, y[0], y[1], y[2]));
    EXPECT_FALSE(SolveCubic(0, 1, 2, 3, y[0], y[1], y[2]));
    EXPECT_FALSE(SolveCubic(1, std::numeric_limits<float>::quiet_NaN(), 0, 0, y[0], y[1], y[2]));
    EXPECT_EQ(y[0], 7.0f);
    EXPECT_EQ(y[1], 7.0f);
    EXPECT_EQ(y[2], 7.0f);
}

} // namespace
