/*
 * Verifies Matrix4 against hand-written matrices and against longer routes to the same result:
 * composed builders against products of the single ones, special inverses against the general one,
 * projections against a table of their terms. FromRows builds expected values, and the two
 * ExpectMatrix helpers compare element by element and name the one that differs. The expectations
 * rest on row vectors: translation sits in row 3, and in a product the left matrix acts first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix4.h"

namespace {

constexpr float kPi = 3.14159265f;

// Fills row by row: the value at index 12 lands in m[3][0], the x translation. The list must hold
// no more than 16 values, since a 17th would be written past the last row.
Matrix4 FromRows(std::initializer_list<float> values)
{
    Matrix4 m;
    int i = 0;
    for (float v : values) {
        m.m[i / 4][i % 4] = v;
        ++i;
    }
    return m;
}

void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "element " << r << "," << c;
}

// Exact comparison, used where both sides come from small integers or from the same arithmetic. It
// treats 0 and -0 as equal.
void ExpectMatrixEq(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a.m[r][c], b.m[r][c]) << "element " << r << "," << c;
}

// An invertible matrix with no special structure. Expanding along row 0 gives the determinant 2*57
// + 16 + 3*27 = 211, and the small integer entries keep sums and products exact.
const Matrix4 kGeneral = FromRows({2, 1, 0, 3, 0, 4, 1, -1, 1, 0, 3, 2, -2, 1, 1, 5});

TEST(Matrix4Test, BuildersTable)
{
    Matrix4 m;
    Matrix4::UniformScale(m, 3);
    ExpectMatrixEq(m, FromRows({3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}));
    Matrix4::Scale(m, 1, 2, 3);
    ExpectMatrixEq(m, FromRows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}));
    Matrix4::Translation(m, Vector3(4, 5, 6));
    ExpectMatrixEq(m, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}));
    m.Zero();
    ExpectMatrixEq(m, FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    m.Identity();
    EXPECT_TRUE(m.IsIdentity(1e-6f));

    Matrix4 composed, translation;
    // A default Quaternion has to be the identity rotation here, otherwise the result would not
    // reduce to a plain translation.
    Matrix4::Compose(composed, Vector3(1, 1, 1), Quaternion(), Vector3(1, 2, 3));
    ExpectMatrixEq(composed, Matrix4::Translation(translation, Vector3(1, 2, 3)));
}

TEST(Matrix4Test, QuaternionRowsMatchRotateVector)
{
    Matrix4 m;
    Matrix4::FromQuaternion(m, Quaternion(Vector3::Up, kPi / 2));
    // A quarter turn about up must carry +z to +x; the opposite sign would mean the matrix is the
    // transpose of the expected one.
    Vector3 p = m.TransformPoint(Vector3(0, 0, 1));
    EXPECT_NEAR(p.x, 1, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);

    Quaternion q(0.3f, -0.5f, 0.2f, 0.7f);
    q.Normalize();
    Matrix4::FromQuaternion(m, q);
    // Compares two separate routes for the same rotation, so a sign or row/column slip in either
    // one shows up.
    for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0.3f, -2, 5), Vector3(-1, 1, 1)}) {
        Vector3 a = m.TransformPoint(v), b = q.Rotate(v);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
}

TEST(Matrix4Test, ComposeIsScaleThenRotateThenTranslate)
{
    const Vector3 s(2, 3, 4), t(1, -1, 0.5f);
    const Quaternion q(Vector3(0, 0.6f, 0.8f), 0.9f);
    Matrix4 scale, rot, trans, expect, tmp, m;
    Matrix4::Scale(scale, s.x, s.y, s.z);
    Matrix4::FromQuaternion(rot, q);
    Matrix4::Translation(trans, t);
    // The products are built left to right as scale, rotation, translation. Swapping the order
    // would let the translation be rotated or scaled.
    scale.Multiply(tmp, rot);
    tmp.Multiply(expect, trans);
    ExpectMatrixNear(Matrix4::Compose(m, s, q, t), expect, 1e-6f);
    Matrix4::ComposeUniform(m, 2, q, t);
    Matrix4::Scale(scale, 2, 2, 2);
    scale.Multiply(tmp, rot);
    tmp.Multiply(expect, trans);
    ExpectMatrixNear(m, expect, 1e-6f);
    Matrix4::FromRotationTranslation(m, q, t);
    rot.Multiply(expect, trans);
    ExpectMatrixNear(m, expect, 1e-6f);
}

TEST(Matrix4Test, MultiplyAndAliasing)
{
    const Matrix4 b = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4 out;
    kGeneral.Multiply(out, b);
    // Row 0 of kGeneral (2, 1, 0, 3) times b.
    EXPECT_EQ(out.m[0][0], 2 * 1 + 1 * 5 + 0 * 9 + 3 * 13);
    EXPECT_EQ(out.m[0][3], 2 * 4 + 1 * 8 + 0 * 12 + 3 * 16);
    EXPECT_EQ(out.m[3][1], -2 * 2 + 1 * 6 + 1 * 10 + 5 * 14);
    Matrix4 aliased = kGeneral;
    // Here the output is also the left operand. Writing elements straight into it would overwrite
    // row values still needed for the rest of that row.
    aliased.Multiply(aliased, b);
    ExpectMatrixEq(aliased, out);
    Matrix4 inPlace = kGeneral;
    inPlace.MultiplyInPlace(b);
    ExpectMatrixEq(inPlace, out);
    Matrix4 sum, diff;
    kGeneral.Add(sum, b);
    sum.Subtract(diff, b);
    ExpectMatrixEq(diff, kGeneral);
    sum = kGeneral;
    sum.AddInPlace(b).SubtractInPlace(b);
    ExpectMatrixEq(sum, kGeneral);
}

TEST(Matrix4Test, InversesAgree)
{
    const float det = kGeneral.Determinant();
    EXPECT_NEAR(det, 211.0f, 1e-3f);
    Matrix4 inv, gj, product;
    kGeneral.Inverse(inv);
    kGeneral.Multiply(product, inv);
    EXPECT_TRUE(product.IsIdentity(1e-5f));
    kGeneral.InverseGaussJordan(gj);
    ExpectMatrixNear(gj, inv, 1e-5f);
    // Tolerance 0 demands that the returning overload give exactly what the output overload gives.
    ExpectMatrixNear(kGeneral.Inverse(), inv, 0);

    Matrix4 world, scaledInv, fullInv;
    // The shortcut inverse is tried on a uniform scale of 2.5 with a rotation and a translation,
    // and must match the general inverse there.
    Matrix4::ComposeUniform(world, 2.5f, Quaternion(Vector3(0.6f, 0, 0.8f), 1.3f), Vector3(3, -4, 5));
    world.InverseScaledRotation(scaledInv);
    world.Inverse(fullInv);
    ExpectMatrixNear(scaledInv, fullInv, 1e-5f);

    Matrix4 quotient, bInv, expect;
    // This divisor has determinant -1, so the division goes through a true inverse and not the
    // identity used for singular matrices.
    const Matrix4 b = FromRows({1, 0, 2, 0, 0, 3, 0, 1, 1, 1, 1, 0, 0, 2, 0, 1});
    kGeneral.Divide(quotient, b);
    b.Inverse(bInv);
    kGeneral.Multiply(expect, bInv);
    ExpectMatrixEq(quotient, expect);
    Matrix4 inPlace = kGeneral;
    inPlace.DivideInPlace(b);
    ExpectMatrixEq(inPlace, expect);

    Matrix4 t;
    kGeneral.Transpose(t);
    // Both pairs differ across the diagonal (-2 against 3, 1 against 0), so an untransposed copy
    // would fail.
    EXPECT_EQ(t.m[0][3], kGeneral.m[3][0]);
    EXPECT_EQ(t.m[2][1], kGeneral.m[1][2]);
}

TEST(Matrix4Test, SingularInversesGiveIdentity)
{
    const Matrix4 zeroRow = FromRows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 1, 1, 1});
    const Matrix4 repeatedRow = FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 1, 2, 2, 2, 2});
    for (const Matrix4& m : {zeroRow, repeatedRow, FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}) {
        EXPECT_EQ(m.Determinant(), 0.0f);
        Matrix4 out;
        // A new Matrix4 starts as the identity, so the output is zeroed first; otherwise an
        // inverse that wrote nothing would pass.
        out.Zero();
        EXPECT_TRUE(m.Inverse(out).IsIdentity(1e-30f));
        out.Zero();
        EXPECT_TRUE(m.InverseGaussJordan(out).IsIdentity(1e-30f));
    }
    Matrix4 quotient;
    // Dividing by a singular matrix multiplies by the identity that stands in for its inverse, so
    // the numerator comes back unchanged.
    kGeneral.Divide(quotient, zeroRow);
    ExpectMatrixEq(quotient, kGeneral);
}

TEST(Matrix4Test, IsIdentityIsStrict)
{
    Matrix4 m;
    // Differences must be strictly below the tolerance, so even an exact identity fails at 0, and
    // an entry of 1e-3 fails at 1e-3 but passes at 1.1e-3.
    EXPECT_FALSE(m.IsIdentity(0.0f));
    EXPECT_TRUE(m.IsIdentity(1e-7f));
    m.m[2][1] = 1e-3f;
    EXPECT_FALSE(m.IsIdentity(1e-3f));
    EXPECT_TRUE(m.IsIdentity(1.1e-3f));
}

TEST(Matrix4Test, ProjectionTermsTable)
{
    const float zn = 1, zf = 100, w = 4, h = 3, l = -2, r = 6, b = -1, t = 5;
    const float ys = 1.0f / std::tan(0.8f * 0.5f);
    struct Case {
        const char* name;
        Matrix4 m;
        float m00, m11, m22, m23, m30, m31, m32, m33;
    };
    Matrix4 tmp;
    // With zn 1 and zf 100, kLH is 100/99 and kRH is -100/99. The results are compared exactly, so
    // rewriting a formula into an algebraically equal one may round differently and fail.
    const float kLH = zf / (zf - zn), kRH = zf / (zn - zf);
    const float oLH = 1 / (zf - zn), oRH = 1 / (zn - zf);
    // The calls share tmp. Braced initializers are evaluated in order, and each result is copied
    // into its Case before the next call overwrites tmp.
    const Case cases[] = {
        {"PerspectiveLH", Matrix4::PerspectiveLH(tmp, w, h, zn, zf), 2 * zn / w, 2 * zn / h, kLH, 1, 0, 0, -kLH * zn,
         0},
        {"PerspectiveFovLH", Matrix4::PerspectiveFovLH(tmp, 0.8f, 1.5f, zn, zf), ys / 1.5f, ys, kLH, 1, 0, 0, -kLH * zn,
         0},
        {"OrthographicLH", Matrix4::OrthographicLH(tmp, w, h, zn, zf), 2 / w, 2 / h, oLH, 0, 0, 0, -oLH * zn, 1},
        {"OrthographicOffCenterLH", Matrix4::OrthographicOffCenterLH(tmp, l, r, b, t, zn, zf), 2 / (r - l), 2 / (t - b),
         oLH, 0, -(l + r) / (r - l), -(t + b) / (t - b), -oLH * zn, 1},
        {"PerspectiveRH", Matrix4::PerspectiveRH(tmp, w, h, zn, zf), 2 * zn / w, 2 * zn / h, kRH, -1, 0, 0, kRH * zn,
         0},
        {"PerspectiveFovRH", Matrix4::PerspectiveFovRH(tmp, 0.8f, 1.5f, zn, zf), ys / 1.5f, ys, kRH, -1, 0, 0, kRH * zn,
         0},
        {"OrthographicRH", Matrix4::OrthographicRH(tmp, w, h, zn, zf), 2 / w, 2 / h, oRH, 0, 0, 0, oRH * zn, 1},
        {"OrthographicOffCenterRH", Matrix4::OrthographicOffCenterRH(tmp, l, r, b, t, zn, zf), 2 / (r - l), 2 / (t - b),
         oRH, 0, -(l + r) / (r - l), -(t + b) / (t - b), oRH * zn, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 expect;
        // Clearing first means the elements the table does not list are expected to be zero.
        expect.Zero();
        expect.m[0][0] = c.m00;
        expect.m[1][1] = c.m11;
        expect.m[2][2] = c.m22;
        expect.m[2][3] = c.m23;
        expect.m[3][0] = c.m30;
        expect.m[3][1] = c.m31;
        expect.m[3][2] = c.m32;
        expect.m[3][3] = c.m33;
        ExpectMatrixEq(c.m, expect);
    }
}

TEST(Matrix4Test, PerspectiveFovRHMapsNearAndFarToDepthRange)
{
    Matrix4 proj;
    Matrix4::PerspectiveFovRH(proj, kPi / 2, 1, 1, 100);
    Vector3 clip;
    // TransformPoint4 leaves clip undivided and returns w. At z = -1 the depth is 100/99 - 100/99
    // = 0; at z = -100 it is 100 with w 100, giving 1.
    float w = proj.TransformPoint4(Vector3(0, 0, -1), clip);
    EXPECT_NEAR(clip.z / w, 0.0f, 1e-6f);
    w = proj.TransformPoint4(Vector3(0, 0, -100), clip);
    EXPECT_NEAR(clip.z / w, 1.0f, 1e-6f);
    // Left-handed twin: +z in front.
    Matrix4::PerspectiveFovLH(proj, kPi / 2, 1, 1, 100);
    w = proj.TransformPoint4(Vector3(0, 0, 100), clip);
    EXPECT_NEAR(clip.z / w, 1.0f, 1e-6f);
}

TEST(Matrix4Test, LookAt)
{
    Matrix4 view;
    Matrix4::LookAt(view, Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    Vector3 eye = view.TransformPoint(Vector3(0, 0, 5));
    Vector3 target = view.TransformPoint(Vector3(0, 0, 0));
    EXPECT_NEAR(eye.Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(target.x, 0, 1e-6f);
    EXPECT_NEAR(target.y, 0, 1e-6f);
    // The right-handed view looks down -z, so a target 5 units ahead lands at -5. The left-handed
    // one below puts a target 7 units ahead at +7.
    EXPECT_NEAR(target.z, -5, 1e-6f);

    Matrix4::LookAtLH(view, Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3(0, 1, 0));
    target = view.TransformPoint(Vector3(1, 2, 10));
    EXPECT_NEAR(target.z, 7, 1e-5f);
    Vector3 up = view.TransformPoint(Vector3(1, 3, 3));
    EXPECT_NEAR(up.y, 1, 1e-6f);
}

} // namespace
