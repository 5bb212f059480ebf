/*
 * Pins down the conventions and edge cases of the vector, quaternion, transform and polar math
 * with small worked inputs. Each test builds its own values, so the tests share no state and can
 * run in any order. Results pass through ExpectNear when components and sign matter, or through
 * ExpectSameRotation when q and -q are equally good. EXPECT_EQ marks results that must match
 * exactly, such as fallbacks and inputs left untouched. Several later tests use Rotate and the
 * axis-angle constructor as their yardstick, so a fault in either shows up in many places at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Polar.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

namespace {

constexpr float kPi = 3.14159265f;
// About eighty float steps at 1.0, which leaves room for a few chained sines, products and square
// roots.
constexpr float kTol = 1e-5f;

void ExpectNear(const Vector3& v, float x, float y, float z, float tol = kTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void ExpectNear(const Quaternion& q, float x, float y, float z, float w, float tol = kTol)
{
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

// Same rotation, either sign.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tol = kTol)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so q against q gives 1 and q against -q gives -1. The cosine is flat near 1: a tolerance of
    // 1e-5 still admits about half a degree of difference. Inputs must have unit length for this
    // to mean anything.
    EXPECT_NEAR(std::fabs(a.Dot(b)), 1.0f, tol);
}

TEST(Vector3Test, AxisConstants)
{
    EXPECT_EQ(Vector3::Up, Vector3(0, 1, 0));
    EXPECT_EQ(Vector3::Down, Vector3(0, -1, 0));
    // With Y up and Z forward, right is -X and left is +X, so a positive turn about Up carries
    // Forward to Left.
    EXPECT_EQ(Vector3::Right, Vector3(-1, 0, 0));
    EXPECT_EQ(Vector3::Left, Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::Forward, Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::Backward, Vector3(0, 0, -1));
    EXPECT_EQ(Vector3::One, Vector3(1, 1, 1));
}

TEST(Vector3Test, NormalizeLeavesTinyVectorsUnchanged)
{
    Vector3 v(3, 0, 4);
    v.Normalize();
    ExpectNear(v, 0.6f, 0.0f, 0.8f);
    Vector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero, Vector3(0, 0, 0));
    // The square of 1e-21 is 1e-42, below the smallest normal float (about 1.2e-38), so no
    // reliable length can be formed and the vector must come back as it was.
    Vector3 tiny(1e-21f, 0, 0);
    tiny.Normalize();
    EXPECT_EQ(tiny.x, 1e-21f);
}

TEST(Vector3Test, EquivalenceUsesSquaredDistance)
{
    Vector3 a(1, 2, 3);
    // The two checks for each type bracket its limit: between 5e-5 and 2e-4 apart for Vector3, and
    // a wider 5e-4 to 2e-3 for Vector2.
    EXPECT_TRUE(Vector3::Equivalent(a, Vector3(1 + 5e-5f, 2, 3)));
    EXPECT_FALSE(Vector3::Equivalent(a, Vector3(1 + 2e-4f, 2, 3)));
    EXPECT_TRUE(Vector2::Equivalent(Vector2(1, 1), Vector2(1 + 5e-4f, 1)));
    EXPECT_FALSE(Vector2::Equivalent(Vector2(1, 1), Vector2(1 + 2e-3f, 1)));
}

TEST(Vector3Test, FromAnglesAndNormalToSphericalAreInverse)
{
    struct Case {
        Vector3 normal;
        float u, v;
    };
    // u is the angle around Z measured from +X towards +Y, and v is the angle away from +Z. On the
    // Z axis u has no meaning and is expected as 0. The input {0, 0, 2} is not unit length, yet
    // must give v = 0 where a bare acos(2) would be NaN.
    const Case cases[] = {
        {{0, 0, -1}, 0.0f, 3.1415927f}, {{0, 0, 2}, 0.0f, 0.0f},       {{0, 0, 1}, 0.0f, 0.0f},
        {{1, 0, 0}, 0.0f, kPi / 2},     {{0, 1, 0}, kPi / 2, kPi / 2}, {{0, -0.6f, 0.8f}, -kPi / 2, std::acos(0.8f)},
    };
    for (const Case& c : cases) {
        // Starts away from every expected value, so an output that is never written fails.
        Vector2 angles(7, 7);
        NormalToSpherical(angles, c.normal);
        EXPECT_NEAR(angles.x, c.u, kTol);
        EXPECT_NEAR(angles.y, c.v, kTol);
    }
    // u stays inside (-π, π) and v inside (0, π); outside those ranges, or at the poles, different
    // angle pairs name the same normal and the round trip could not return the input.
    for (float u : {-2.0f, 0.3f, 1.2f, 3.0f}) {
        for (float v : {0.2f, 1.0f, 2.5f}) {
            Vector3 n;
            Vector3::FromAngles(n, Vector2(u, v));
            EXPECT_NEAR(n.Length(), 1.0f, kTol);
            Vector2 back;
            NormalToSpherical(back, n);
            EXPECT_NEAR(back.x, u, 1e-4f);
            EXPECT_NEAR(back.y, v, 1e-4f);
        }
    }
}

TEST(Vector3Test, NormalToSphericalRejectsNaN)
{
    Vector2 angles(5, 5);
    NormalToSpherical(angles, Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 1));
    EXPECT_EQ(angles, Vector2(0, 0));
}

TEST(QuaternionTest, HamiltonProductAppliesRightOperandFirst)
{
    Quaternion yaw(Vector3::Up, kPi / 2);     // Forward -> +X
    Quaternion pitch(Vector3::Left, kPi / 2); // Forward -> -Y
    Quaternion both = yaw * pitch;            // pitch first, then yaw
    // Pitch takes +Z to -Y, and yaw then leaves the Y axis alone. In the swapped product yaw takes
    // +Z to +X first, which pitch about X leaves alone.
    ExpectNear(both.Rotate(Vector3::Forward), 0, -1, 0);
    ExpectNear((pitch * yaw).Rotate(Vector3::Forward), 1, 0, 0);
    ExpectNear(both.Rotate(Vector3::Up), 1, 0, 0);
    // Against a literal q·v·q* evaluation.
    Quaternion q(0.1f, 0.7f, -0.3f, 0.6f);
    // The conjugate is the inverse only at unit length; unnormalised, the squared length 0.95
    // would scale the product below.
    q.Normalize();
    const Vector3 v(0.4f, -2.0f, 1.5f);
    Quaternion r = q * Quaternion(v.x, v.y, v.z, 0) * q.Conjugate();
    ExpectNear(q.Rotate(v), r.x, r.y, r.z);
}

TEST(QuaternionTest, RotateVectorMayAliasItsInput)
{
    Quaternion q(Vector3::Up, kPi / 2);
    Vector3 v = Vector3::Forward;
    // The yaw gives x = old z and z = -old x. If x were stored before z was worked out, z would
    // come out as -1 instead of 0.
    Quaternion::RotateVector(v, v, q);
    ExpectNear(v, 1, 0, 0);
}

TEST(QuaternionTest, NormalizeShortQuaternionGivesIdentity)
{
    // Squared lengths here are 0 or far below the normal float range. Unlike a vector, which stays
    // unchanged, a quaternion this short becomes the identity, so it is still a valid rotation.
    const Quaternion shortOnes[] = {{0, 0, 0, 0}, {1e-21f, 0, 0, 0}, {0, -1e-22f, 0, 1e-22f}};
    for (Quaternion q : shortOnes) {
        q.Normalize();
        EXPECT_EQ(q, Quaternion::Identity);
    }
    Quaternion q(0, 0, 3, 4);
    q.Normalize();
    ExpectNear(q, 0, 0, 0.6f, 0.8f);
}

TEST(QuaternionTest, SlerpTable)
{
    const Quaternion id;
    const Quaternion y90(Vector3::Up, kPi / 2);
    struct Case {
        float t;
        float degrees;
    };
    // t is not clamped: the angle is 90 * t degrees, so 2 runs on to 180 and -1 runs back to -90.
    for (Case c : {Case{0.5f, 45}, Case{2.0f, 180}, Case{0.0f, 0}, Case{1.0f, 90}, Case{-1.0f, -90}}) {
        Quaternion out;
        Quaternion::Slerp(out, id, y90, c.t);
        ExpectSameRotation(out, Quaternion(Vector3::Up, c.degrees * kPi / 180));
    }
    // The member form writes the same.
    Quaternion a, b;
    Quaternion::Slerp(a, id, y90, 0.3f);
    id.Slerp(y90, 0.3f, b);
    EXPECT_EQ(a, b);
}

TEST(QuaternionTest, SlerpTakesShorterArcAndQWithMinusQIsQ)
{
    Quaternion q(Vector3(0.3f, 0.4f, 0.5f).Normalized(), 1.1f);
    Quaternion out;
    // The dot product of the ends is -1, where the sine that slerp divides by vanishes. Flipping
    // one end makes both equal, and every t then gives q.
    Quaternion::Slerp(out, q, -q, 0.7f);
    ExpectNear(out, q.x, q.y, q.z, q.w, 1e-6f);
    // Through -b: the result stays on the short arc.
    const Quaternion y90(Vector3::Up, kPi / 2);
    Quaternion::Slerp(out, Quaternion(), -y90, 0.5f);
    ExpectSameRotation(out, Quaternion(Vector3::Up, kPi / 4));
    // The check above accepts either sign; this one also fixes the result on the first key's side.
    EXPECT_GT(out.w, 0.0f);
}

TEST(QuaternionTest, NlerpNormalisesAndFollowsShortArc)
{
    const Quaternion y90(Vector3::Up, kPi / 2);
    Quaternion out;
    // At the midpoint the normalised average coincides with slerp by symmetry, so 45 degrees is
    // exact here; at other fractions between the keys the two can differ.
    Quaternion::Nlerp(out, Quaternion(), y90, 0.5f);
    ExpectSameRotation(out, Quaternion(Vector3::Up, kPi / 4));
    Quaternion::Nlerp(out, Quaternion(), -y90, 0.5f);
    ExpectSameRotation(out, Quaternion(Vector3::Up, kPi / 4));
    EXPECT_NEAR(out.Dot(out), 1.0f, kTol);
    // q and -q are one rotation: the result is -q, the same rotation.
    Quaternion::Nlerp(out, Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), 0.5f);
    // The sign follows the second key, whereas Slerp between q and -q keeps the first key's sign.
    EXPECT_EQ(out, Quaternion(0, 0, 0, -1));
    // Zero-length keys give the identity rather than NaN.
    Quaternion::Nlerp(out, Quaternion(0, 0, 0, 0), Quaternion(0, 0, 0, 0), 0.5f);
    EXPECT_EQ(out, Quaternion::Identity);
}

TEST(QuaternionTest, CatmullRomRunsFromSecondToThirdKey)
{
    Quaternion keys[4];
    for (int i = 0; i < 4; ++i)
        keys[i] = Quaternion(Vector3::Up, 0.4f * static_cast<float>(i));
    Quaternion out;
    // The member form treats the object as the first of four consecutive quaternions, so it may
    // only be called on an element with three more behind it. The curve runs from key 1 to key 2;
    // the outer keys only shape it.
    keys[0].CatmullRom(out, 0.0f);
    ExpectSameRotation(out, keys[1]);
    keys[0].CatmullRom(out, 1.0f);
    ExpectSameRotation(out, keys[2]);
    // Evenly spaced keys about one axis: the curve is the uniform arc.
    Quaternion::CatmullRom(out, keys, 0.5f);
    // Keys 1 and 2 are at 0.4 and 0.8 radians, so halfway is 0.6.
    ExpectSameRotation(out, Quaternion(Vector3::Up, 0.6f));
    // t is clamped to [0, 1].
    Quaternion clamped;
    keys[0].CatmullRom(clamped, 1.7f);
    ExpectSameRotation(clamped, keys[2]);
    keys[0].CatmullRom(clamped, -3.0f);
    ExpectSameRotation(clamped, keys[1]);
}

TEST(QuaternionTest, EulerOrdersTable)
{
    struct Case {
        float in[3];
        float out[3];
    };
    // SetEuler and GetEuler use different axis orders, so only single-axis angles come back
    // unchanged. In the last row sin(az) = sin(0.2) * cos(0.5) = 0.1743, which gives az = 0.1752
    // rather than 0.2.
    const Case cases[] = {
        {{0.3f, 0, 0}, {0.3f, 0, 0}},
        {{0, 0.3f, 0}, {0, 0.3f, 0}},
        {{0, 0, 0.3f}, {0, 0, 0.3f}},
        {{0.3f, 0.5f, 0.2f}, {0.2031f, 0.5085f, 0.1752f}},
    };
    for (const Case& c : cases) {
        Quaternion q;
        q.SetEuler(c.in[0], c.in[1], c.in[2]);
        float ax, ay, az;
        q.GetEuler(ax, ay, az);
        EXPECT_NEAR(ax, c.out[0], 1e-4f);
        EXPECT_NEAR(ay, c.out[1], 1e-4f);
        EXPECT_NEAR(az, c.out[2], 1e-4f);
    }
}

TEST(QuaternionTest, SetEulerAppliesXThenYThenZ)
{
    Quaternion q;
    q.SetEuler(0.3f, 0.5f, 0.2f);
    // The rightmost factor acts first, so this product reads X, Y, Z from right to left.
    Quaternion expect =
        Quaternion(Vector3(0, 0, 1), 0.2f) * Quaternion(Vector3(0, 1, 0), 0.5f) * Quaternion(Vector3(1, 0, 0), 0.3f);
    ExpectNear(q, expect.x, expect.y, expect.z, expect.w);
}

TEST(QuaternionTest, GetEulerDecomposesAsYZX)
{
    Quaternion q(0.2f, -0.4f, 0.1f, 0.85f);
    q.Normalize();
    float ax, ay, az;
    q.GetEuler(ax, ay, az);
    Quaternion back =
        Quaternion(Vector3(0, 1, 0), ay) * Quaternion(Vector3(0, 0, 1), az) * Quaternion(Vector3(1, 0, 0), ax);
    ExpectSameRotation(back, q);
}

TEST(QuaternionTest, GetEulerAtThePoles)
{
    float ax, ay, az;
    // With az at a quarter turn the X and Y turns share one axis and only their combination is
    // determined; ax is pinned to 0 and ay carries the rest.
    Quaternion(Vector3(0, 0, 1), kPi / 2).GetEuler(ax, ay, az);
    EXPECT_EQ(az, 1.5707964f);
    EXPECT_EQ(ax, 0.0f);
    EXPECT_NEAR(ay, 0.0f, kTol);
    Quaternion(Vector3(0, 0, 1), -kPi / 2).GetEuler(ax, ay, az);
    EXPECT_EQ(az, -1.5707964f);
    EXPECT_EQ(ax, 0.0f);
}

TEST(QuaternionTest, SetDirection)
{
    Quaternion q;
    q.SetDirection(Vector3(1, 0, 0));
    ExpectNear(q.Rotate(Vector3::Forward), 1, 0, 0);
    ExpectSameRotation(q, Quaternion(Vector3::Up, kPi / 2));

    const Vector3 d = Vector3(0.3f, -0.5f, 0.8f).Normalized();
    q.SetDirection(d);
    ExpectNear(q.Rotate(Vector3::Forward), d.x, d.y, d.z);
    // No roll: the rotated right vector stays horizontal.
    EXPECT_NEAR(q.Rotate(Vector3::Right).y, 0.0f, kTol);

    Quaternion before(0.1f, 0.2f, 0.3f, 0.9f);
    q = before;
    q.SetDirection(Vector3(2, 0, 0));
    // Exact equality shows that a direction of the wrong length is ignored and the old rotation
    // kept, rather than normalised.
    EXPECT_EQ(q, before);
    q.SetDirection(Vector3(0, 0, 0));
    EXPECT_EQ(q, before);
    // Straight up with the largest accepted length stays finite.
    q.SetDirection(Vector3(0, 1.0000009f, 0));
    // A length slightly above 1 would push an unclamped arcsine out of its domain and give NaN.
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    ExpectNear(q.Rotate(Vector3::Forward), 0, 1, 0);
}

TEST(QuaternionTest, AxisAngle)
{
    Vector3 axis;
    float angle = -1;
    Quaternion().GetAxisAngle(axis, angle);
    // The identity has no axis of its own, so a fixed unit axis is returned with the zero angle.
    EXPECT_EQ(axis, Vector3(1, 0, 0));
    EXPECT_EQ(angle, 0.0f);

    Quaternion q(Vector3(0, 0.6f, 0.8f), 1.2f);
    q.GetAxisAngle(axis, angle);
    ExpectNear(axis, 0, 0.6f, 0.8f);
    EXPECT_NEAR(angle, 1.2f, kTol);

    // -identity is a full turn: axis (1, 0, 0), angle 2π.
    Quaternion(0, 0, 0, -1).GetAxisAngle(axis, angle);
    EXPECT_EQ(axis, Vector3(1, 0, 0));
    EXPECT_NEAR(angle, 2 * kPi, 1e-5f);

    // w a rounding step above 1 is a zero angle, not NaN.
    Quaternion(0, 0, 0, 1.0000001f).GetAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3(1, 0, 0));
}

TEST(QuaternionTest, RotationVectorRoundTrip)
{
    // The direction is the axis and the length the angle in radians. All lengths are below π, so
    // no shorter turn the other way names the same rotation.
    const Vector3 vectors[] = {{0.3f, -0.2f, 1.1f}, {0.01f, 0.02f, -0.03f}, {0, 2.5f, 0}};
    for (const Vector3& v : vectors) {
        Quaternion q;
        q.SetRotationVector(v);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        Vector3 angleAxis(v.Normalized());
        ExpectSameRotation(q, Quaternion(angleAxis, v.Length()));
        Vector3 back;
        q.GetRotationVector(back);
        if (v.Length() * 0.5f >= 0.001f)
            ExpectNear(back, v.x, v.y, v.z, 1e-4f);
        else
            EXPECT_EQ(back, Vector3());
    }
    Quaternion q;
    q.SetRotationVector(Vector3());
    EXPECT_EQ(q, Quaternion::Identity);
}

TEST(QuaternionTest, AlignmentTests)
{
    Quaternion a;
    EXPECT_TRUE(Quaternion::IsRoughlyAligned(a, a));
    EXPECT_TRUE(Quaternion::IsRoughlyAligned(a, Quaternion(Vector3::Up, 88 * kPi / 180)));
    EXPECT_FALSE(Quaternion::IsRoughlyAligned(a, Quaternion(Vector3::Up, 90 * kPi / 180)));
    EXPECT_FALSE(Quaternion::IsRoughlyAligned(a, Quaternion(Vector3::Up, kPi)));
    // 0.015 degrees per unit of scale.
    Quaternion small(Vector3::Up, 0.1f * kPi / 180);
    // A scale of 10 allows 0.15 degrees, which covers 0.1; a scale of 5 allows only 0.075.
    EXPECT_TRUE(Quaternion::IsAlignedWithin(a, small, 10));
    EXPECT_FALSE(Quaternion::IsAlignedWithin(a, small, 5));
    EXPECT_TRUE(Quaternion::IsAlignedWithin(a, a, 0));
}

TEST(QuaternionTest, StartupRotations)
{
    ExpectNear(Quaternion::Yaw180().Rotate(Vector3::Forward), 0, 0, -1);
    ExpectNear(Quaternion::PitchPositive90().Rotate(Vector3::Forward), 0, -1, 0);
    ExpectNear(Quaternion::PitchNegative90().Rotate(Vector3::Forward), 0, 1, 0);
}

TEST(QuaternionTest, EquivalenceIsExact)
{
    Quaternion a(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_TRUE(Quaternion::Equivalent(a, a));
    Quaternion b = a;
    // One float step in a single component is enough to break equality.
    b.w = std::nextafter(b.w, 2.0f);
    EXPECT_FALSE(Quaternion::Equivalent(a, b));
}

TEST(TransformTest, RotatesThenTranslates)
{
    Transform t(Quaternion(Vector3::Up, kPi / 2), Vector3(1, 2, 3));
    // Forward turns to (1, 0, 0) and the offset makes it (2, 2, 3). Translating first would give
    // (4, 2, -1).
    ExpectNear(t.TransformPoint(Vector3::Forward), 2, 2, 3);
    ExpectNear(t.InverseTransformPoint(Vector3(2, 2, 3)), 0, 0, 1);
    Transform inner(Quaternion(Vector3::Left, 0.3f), Vector3(0, 1, 0));
    const Vector3 p(0.5f, -1, 2);
    // Like quaternions, the right operand applies first.
    Vector3 composed = (t * inner).TransformPoint(p);
    Vector3 stepwise = t.TransformPoint(inner.TransformPoint(p));
    ExpectNear(composed, stepwise.x, stepwise.y, stepwise.z);
    ExpectNear(t.Inverse().TransformPoint(t.TransformPoint(p)), p.x, p.y, p.z);
}

TEST(PolarTest, ConversionsMirrorInY)
{
    struct Case {
        Vector3 v;
        float r, theta, phi;
    };
    // Theta turns from +Z towards +X. Phi is negative for positive y, while ToVector3 uses y = r *
    // sin(phi), so a round trip flips the sign of y.
    const Case cases[] = {
        {{0, 0, 2}, 2, 0, 0},
        {{3, 0, 0}, 3, kPi / 2, 0},
        {{0, 1, 0}, 1, 0, -kPi / 2},
        {{0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Polar p;
        p.SetFromVector(c.v);
        EXPECT_NEAR(p.mR, c.r, kTol);
        EXPECT_NEAR(p.mTheta, c.theta, kTol);
        EXPECT_NEAR(p.mPhi, c.phi, kTol);
    }
    const Vector3 v(1, 2, -2);
    Polar p;
    p.SetFromVector(v);
    Vector3 back;
    p.ToVector3(back);
    ExpectNear(back, 1, -2, -2, 1e-5f); // y mirrored
    Polar q(2, 0.4f, 0.3f);
    q.ToVector3(back);
    ExpectNear(back, 2 * std::sin(0.4f) * std::cos(0.3f), 2 * std::sin(0.3f), 2 * std::cos(0.4f) * std::cos(0.3f));
}

TEST(PolarTest, EquivalenceWithinOneMillionth)
{
    Polar a(1, 2, 3);
    EXPECT_TRUE(Polar::Equivalent(a, Polar(1 + 5e-7f, 2, 3)));
    EXPECT_FALSE(Polar::Equivalent(a, Polar(1, 2 + 5e-6f, 3)));
}

} // namespace
