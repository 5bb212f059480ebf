/*
 * Builds, combines and inverts 4x4 transforms for row vectors. The static builders overwrite every
 * element of out, whatever it held, and return it so that calls can be chained. Both view builders
 * end in LookAtAxes and the eight projections in Projection, so handedness is decided only by the
 * signs and the z axis they pass in. Multiply, the inverses and Transpose work in a local array
 * and copy it at the end, which lets out be the source matrix itself. A singular input to either
 * general inverse gives the identity instead of an error, so callers cannot tell that case from
 * the result alone.
 */
#include "core/math/Matrix4.h"

#include <cmath>
#include <cstring>
#include <utility>

Matrix4& Matrix4::Identity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
    return *this;
}

Matrix4& Matrix4::Zero()
{
    for (auto& row : m)
        for (float& e : row)
            e = 0.0f;
    return *this;
}

Matrix4& Matrix4::UniformScale(Matrix4& out, float s)
{
    return Scale(out, s, s, s);
}

Matrix4& Matrix4::Scale(Matrix4& out, float x, float y, float z)
{
    // Identity first clears whatever out held and sets m[3][3] to 1; only the diagonal then
    // differs.
    out.Identity();
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}

Matrix4& Matrix4::Translation(Matrix4& out, const Vector3& t)
{
    // For row vectors the offset belongs in row 3, where the implicit w = 1 of a point picks it
    // up.
    out.Identity();
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    return out;
}

// Expands the rotation into its nine products. A quarter turn about +Y has y = w = 0.7071, so
// m[0][2] = -2wy = -1 and m[2][0] = 1: +X turns to -Z and +Z turns to +X. The diagonal form 1 -
// 2(..) relies on unit length; another length gives a matrix that is no pure rotation.
Matrix4& Matrix4::FromQuaternion(Matrix4& out, const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    out.m[0][1] = 2.0f * x * y + 2.0f * w * z;
    out.m[0][2] = 2.0f * x * z - 2.0f * w * y;
    out.m[0][3] = 0.0f;
    out.m[1][0] = 2.0f * x * y - 2.0f * w * z;
    out.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    out.m[1][2] = 2.0f * y * z + 2.0f * w * x;
    out.m[1][3] = 0.0f;
    out.m[2][0] = 2.0f * x * z + 2.0f * w * y;
    out.m[2][1] = 2.0f * y * z - 2.0f * w * x;
    out.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    out.m[2][3] = 0.0f;
    out.m[3][0] = 0.0f;
    out.m[3][1] = 0.0f;
    out.m[3][2] = 0.0f;
    out.m[3][3] = 1.0f;
    return out;
}

Matrix4& Matrix4::FromRotationTranslation(Matrix4& out, const Quaternion& q, const Vector3& t)
{
    FromQuaternion(out, q);
    // FromQuaternion has just zeroed row 3, so adding here amounts to assigning t.
    out.m[3][0] += t.x;
    out.m[3][1] += t.y;
    out.m[3][2] += t.z;
    return out;
}

Matrix4& Matrix4::ComposeUniform(Matrix4& out, float s, const Quaternion& q, const Vector3& t)
{
    return Compose(out, Vector3(s, s, s), q, t);
}

// Gives the product scale, then rotation, then translation without two full multiplications. The
// order of steps matters little to row 3, because the scaling loop stops at the first three rows
// and t stays unscaled.
Matrix4& Matrix4::Compose(Matrix4& out, const Vector3& s, const Quaternion& q, const Vector3& t)
{
    // Scale·R scales the rows of R.
    FromQuaternion(out, q);
    // Each row takes one scale factor, since row i is where the local axis i ends up. Scaling
    // columns instead would stretch along the world axes after the rotation.
    for (int c = 0; c < 3; ++c) {
        out.m[0][c] *= s.x;
        out.m[1][c] *= s.y;
        out.m[2][c] *= s.z;
    }
    out.m[3][0] += t.x;
    out.m[3][1] += t.y;
    out.m[3][2] += t.z;
    return out;
}

namespace {

// Builds the inverse of the camera's placement. The axes go into the columns, which transposes,
// and so inverts, the rotation. zaxis is taken by value because it is normalised here; it needs a
// non-zero length, and up must not be parallel to it, or the cross product has no direction to
// give xaxis.
Matrix4& LookAtAxes(Matrix4& out, const Vector3& eye, Vector3 zaxis, const Vector3& up)
{
    zaxis.Normalize();
    Vector3 xaxis = up.Cross(zaxis);
    xaxis.Normalize();
    // Both operands are unit length and perpendicular, so yaxis needs no normalising of its own.
    Vector3 yaxis = zaxis.Cross(xaxis);
    out.m[0][0] = xaxis.x;
    out.m[0][1] = yaxis.x;
    out.m[0][2] = zaxis.x;
    out.m[0][3] = 0.0f;
    out.m[1][0] = xaxis.y;
    out.m[1][1] = yaxis.y;
    out.m[1][2] = zaxis.y;
    out.m[1][3] = 0.0f;
    out.m[2][0] = xaxis.z;
    out.m[2][1] = yaxis.z;
    out.m[2][2] = zaxis.z;
    out.m[2][3] = 0.0f;
    // Row 3 moves the eye to the origin. With the eye at (0, 0, -5) looking along +Z in the
    // left-handed form, m[3][2] = 5, so the world origin gets view depth 5.
    out.m[3][0] = -xaxis.Dot(eye);
    out.m[3][1] = -yaxis.Dot(eye);
    out.m[3][2] = -zaxis.Dot(eye);
    out.m[3][3] = 1.0f;
    return out;
}

// Fills the five terms every projection sets; all other elements are 0.
Matrix4& Projection(Matrix4& out, float m00, float m11, float m22, float m23, float m30, float m31, float m32,
                    float m33)
{
    // Clearing first matters because out may hold an earlier matrix, and only the elements
    // assigned below would be replaced.
    out.Zero();
    out.m[0][0] = m00;
    out.m[1][1] = m11;
    out.m[2][2] = m22;
    out.m[2][3] = m23;
    out.m[3][0] = m30;
    out.m[3][1] = m31;
    out.m[3][2] = m32;
    out.m[3][3] = m33;
    return out;
}

} // namespace

Matrix4& Matrix4::LookAtLH(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up)
{
    // The z axis runs from the eye to the target, so visible points have positive view z.
    return LookAtAxes(out, eye, at - eye, up);
}

Matrix4& Matrix4::LookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up)
{
    // The reversed difference makes visible points have negative view z, which the RH projections
    // expect.
    return LookAtAxes(out, eye, eye - at, up);
}

// w and h are the size of the view window on the near plane. m[2][3] = 1 copies view z into the
// output w, and the later division by it makes the perspective. With zn = 1 and zf = 5, k is 1.25:
// z = 1 gives 1.25 - 1.25 = 0, and z = 5 gives (6.25 - 1.25) / 5 = 1.
Matrix4& Matrix4::PerspectiveLH(Matrix4& out, float w, float h, float zn, float zf)
{
    float k = zf / (zf - zn);
    return Projection(out, 2.0f * zn / w, 2.0f * zn / h, k, 1.0f, 0.0f, 0.0f, -k * zn, 0.0f);
}

// fovy is the full vertical angle in radians and aspect is width over height. For fovy = π/2 the
// cotangent ys is 1, and an aspect of 2 halves the x scale to 0.5. Depth works as in
// PerspectiveLH.
Matrix4& Matrix4::PerspectiveFovLH(Matrix4& out, float fovy, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovy * 0.5f);
    float k = zf / (zf - zn);
    return Projection(out, ys / aspect, ys, k, 1.0f, 0.0f, 0.0f, -k * zn, 0.0f);
}

// Output w stays 1, so depth is linear. With zn = 1 and zf = 5, k is 0.25, and z = 5 gives 1.25 -
// 0.25 = 1.
Matrix4& Matrix4::OrthographicLH(Matrix4& out, float w, float h, float zn, float zf)
{
    float k = 1.0f / (zf - zn);
    return Projection(out, 2.0f / w, 2.0f / h, k, 0.0f, 0.0f, 0.0f, -k * zn, 1.0f);
}

Matrix4& Matrix4::OrthographicOffCenterLH(Matrix4& out, float l, float r, float b, float t, float zn, float zf)
{
    float k = 1.0f / (zf - zn);
    return Projection(out, 2.0f / (r - l), 2.0f / (t - b), k, 0.0f, -(l + r) / (r - l), -(t + b) / (t - b), -k * zn,
                      1.0f);
}

// View z is negative in front of the camera, so m[2][3] = -1 makes the output w positive. The
// swapped denominator makes k negative, and k * zn therefore keeps its sign. With zn = 1 and zf =
// 5, k is -1.25: z = -5 gives (6.25 - 1.25) / 5 = 1.
Matrix4& Matrix4::PerspectiveRH(Matrix4& out, float w, float h, float zn, float zf)
{
    float k = zf / (zn - zf);
    return Projection(out, 2.0f * zn / w, 2.0f * zn / h, k, -1.0f, 0.0f, 0.0f, k * zn, 0.0f);
}

// Same x and y scales as PerspectiveFovLH, with the depth terms of PerspectiveRH.
Matrix4& Matrix4::PerspectiveFovRH(Matrix4& out, float fovy, float aspect, float zn, float zf)
{
    float ys = 1.0f / std::tan(fovy * 0.5f);
    float k = zf / (zn - zf);
    return Projection(out, ys / aspect, ys, k, -1.0f, 0.0f, 0.0f, k * zn, 0.0f);
}

Matrix4& Matrix4::OrthographicRH(Matrix4& out, float w, float h, float zn, float zf)
{
    // The negative k turns view z from -zn to -zf into depth 0 to 1: for 1 and 5, z = -5 gives
    // 1.25 - 0.25 = 1.
    float k = 1.0f / (zn - zf);
    return Projection(out, 2.0f / w, 2.0f / h, k, 0.0f, 0.0f, 0.0f, k * zn, 1.0f);
}

Matrix4& Matrix4::OrthographicOffCenterRH(Matrix4& out, float l, float r, float b, float t, float zn, float zf)
{
    float k = 1.0f / (zn - zf);
    return Projection(out, 2.0f / (r - l), 2.0f / (t - b), k, 0.0f, -(l + r) / (r - l), -(t + b) / (t - b), k * zn,
                      1.0f);
}

// Order matters: a scale by 2 times a translation by 5 in x takes x = 1 to 7, while the reverse
// order takes it to 12.
Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& b) const
{
    // Computed into a local so that out may alias either operand.
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        const float a0 = m[i][0], a1 = m[i][1], a2 = m[i][2], a3 = m[i][3];
        for (int j = 0; j < 4; ++j)
            r[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
    }
    std::memcpy(out.m, r, sizeof(r));
    return out;
}

Matrix4& Matrix4::MultiplyInPlace(const Matrix4& b)
{
    // Passing this as out relies on Multiply finishing its local result before it writes.
    return Multiply(*this, b);
}

Matrix4& Matrix4::Add(Matrix4& out, const Matrix4& b) const
{
    // Each element depends only on the same element of the operands, so out may be either one
    // without a temporary.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m[r][c] + b.m[r][c];
    return out;
}

Matrix4& Matrix4::Subtract(Matrix4& out, const Matrix4& b) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m[r][c] - b.m[r][c];
    return out;
}

namespace {

// 2x2 minors of rows 0-1 (s) and rows 2-3 (c), the Laplace expansion pairs.
struct Minors {
    // The index runs over the column pairs 01, 02, 03, 12, 13, 23, the same for s and c. Indices
    // that add up to 5 therefore name complementary columns.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    explicit Minors(const float (&m)[4][4])
    {
        s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    }

    // Each upper minor meets the lower minor of the two remaining columns, with the sign of that
    // column split. For the identity only s0 and c5 are non-zero, giving 1.
    float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

} // namespace

float Matrix4::Determinant() const
{
    return Minors(m).Determinant();
}

Matrix4& Matrix4::Inverse(Matrix4& out) const
{
    const Minors k(m);
    const float det = k.Determinant();
    // Only an exact zero is caught; a tiny determinant still goes through and gives very large
    // elements.
    if (det == 0.0f)
        return out.Identity();
    const float inv = 1.0f / det;
    float r[4][4];
    // The transposed cofactors divided by the determinant. Columns 0 and 1 of the result use the
    // lower minors c, columns 2 and 3 the upper minors s, so one Minors object serves all sixteen.
    r[0][0] = (m[1][1] * k.c5 - m[1][2] * k.c4 + m[1][3] * k.c3) * inv;
    r[0][1] = (-m[0][1] * k.c5 + m[0][2] * k.c4 - m[0][3] * k.c3) * inv;
    r[0][2] = (m[3][1] * k.s5 - m[3][2] * k.s4 + m[3][3] * k.s3) * inv;
    r[0][3] = (-m[2][1] * k.s5 + m[2][2] * k.s4 - m[2][3] * k.s3) * inv;
    r[1][0] = (-m[1][0] * k.c5 + m[1][2] * k.c2 - m[1][3] * k.c1) * inv;
    r[1][1] = (m[0][0] * k.c5 - m[0][2] * k.c2 + m[0][3] * k.c1) * inv;
    r[1][2] = (-m[3][0] * k.s5 + m[3][2] * k.s2 - m[3][3] * k.s1) * inv;
    r[1][3] = (m[2][0] * k.s5 - m[2][2] * k.s2 + m[2][3] * k.s1) * inv;
    r[2][0] = (m[1][0] * k.c4 - m[1][1] * k.c2 + m[1][3] * k.c0) * inv;
    r[2][1] = (-m[0][0] * k.c4 + m[0][1] * k.c2 - m[0][3] * k.c0) * inv;
    r[2][2] = (m[3][0] * k.s4 - m[3][1] * k.s2 + m[3][3] * k.s0) * inv;
    r[2][3] = (-m[2][0] * k.s4 + m[2][1] * k.s2 - m[2][3] * k.s0) * inv;
    r[3][0] = (-m[1][0] * k.c3 + m[1][1] * k.c1 - m[1][2] * k.c0) * inv;
    r[3][1] = (m[0][0] * k.c3 - m[0][1] * k.c1 + m[0][2] * k.c0) * inv;
    r[3][2] = (-m[3][0] * k.s3 + m[3][1] * k.s1 - m[3][2] * k.s0) * inv;
    r[3][3] = (m[2][0] * k.s3 - m[2][1] * k.s1 + m[2][2] * k.s0) * inv;
    std::memcpy(out.m, r, sizeof(r));
    return out;
}

Matrix4& Matrix4::Divide(Matrix4& out, const Matrix4& b) const
{
    // The separate inverse keeps b intact while it is read and lets out be this or b. A singular b
    // inverts to the identity, so the result is then this unchanged.
    Matrix4 inv;
    b.Inverse(inv);
    return Multiply(out, inv);
}

Matrix4& Matrix4::DivideInPlace(const Matrix4& b)
{
    return Divide(*this, b);
}

// Reduces a copy of the matrix in place, with the inverse growing in the columns already
// eliminated. ipiv marks the used pivot columns, while indxr and indxc record where each pivot
// came from so that the swaps can be undone at the end.
Matrix4& Matrix4::InverseGaussJordan(Matrix4& out) const
{
    float a[4][4];
    std::memcpy(a, m, sizeof(a));
    int indxc[4] = {0, 0, 0, 0}, indxr[4] = {0, 0, 0, 0}, ipiv[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        int irow = 0, icol = 0;
        for (int j = 0; j < 4; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 0; k < 4; ++k) {
                if (ipiv[k] == 0) {
                    // With >= a candidate is taken even when all that remain are 0, and the pivot
                    // test below then returns the identity.
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return out.Identity();
                }
            }
        }
        // If no comparison succeeds, as with NaN elements, icol stays 0; the second time that
        // happens the count reaches 2 and the identity is returned.
        if (++ipiv[icol] > 1)
            return out.Identity();
        // Moves the pivot onto the diagonal. Swapping rows of the source swaps columns of its
        // inverse, which the last loop repairs.
        if (irow != icol) {
            for (int l = 0; l < 4; ++l)
                std::swap(a[irow][l], a[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0f)
            return out.Identity();
        const float pivinv = 1.0f / a[icol][icol];
        // The 1 stands for the identity's element in this column, so the scaling below leaves the
        // inverse's entry 1/pivot in its place. The 0 stored in the other rows plays the same
        // part.
        a[icol][icol] = 1.0f;
        for (int l = 0; l < 4; ++l)
            a[icol][l] *= pivinv;
        for (int ll = 0; ll < 4; ++ll) {
            if (ll == icol)
                continue;
            const float dum = a[ll][icol];
            a[ll][icol] = 0.0f;
            for (int l = 0; l < 4; ++l)
                a[ll][l] -= a[icol][l] * dum;
        }
    }
    // The column swaps must be undone in the reverse of the order in which the rows were swapped,
    // or a column involved twice ends in the wrong place.
    for (int l = 3; l >= 0; --l) {
        if (indxr[l] != indxc[l]) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
        }
    }
    std::memcpy(out.m, a, sizeof(a));
    return out;
}

// The 3x3 part is k·R, whose inverse is its transpose over k². The squared length of row 0
// supplies k², so that row must not be zero. For a scale of 2, s = 0.25 and a diagonal 2 becomes
// 0.5. Column 3 is not read and is taken to be 0, 0, 0, 1.
Matrix4& Matrix4::InverseScaledRotation(Matrix4& out) const
{
    const float s = 1.0f / (m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
    float r[4][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[j][i] * s;
        r[i][3] = 0.0f;
    }
    // Sends the old translation through the inverted 3x3 part, which must be complete by now, and
    // negates it so that the two cancel.
    for (int j = 0; j < 3; ++j)
        r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
    r[3][3] = 1.0f;
    std::memcpy(out.m, r, sizeof(r));
    return out;
}

Matrix4& Matrix4::Transpose(Matrix4& out) const
{
    // Writing straight into out would overwrite elements still to be read when out is this.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[j][i];
    std::memcpy(out.m, r, sizeof(r));
    return out;
}

bool Matrix4::IsIdentity(float eps) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(m[r][c] - (r == c ? 1.0f : 0.0f)) < eps))
                return false;
    return true;
}
