#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

// 4x4 float matrix m[row][col] for row vectors: p' = p·M, translation in row 3, and
// A·B applies A first (a world matrix is scale·rotation·translation). The builders
// and projections produce the Direct3D-style matrices term for term, depth 0..1.
class Matrix4 {
public:
    float m[4][4];

    // Identity.
    Matrix4() { Identity(); }

    Matrix4& Identity();
    Matrix4& Zero();

    static Matrix4& UniformScale(Matrix4& out, float s);
    static Matrix4& Scale(Matrix4& out, float x, float y, float z);
    static Matrix4& Translation(Matrix4& out, const Vector3& t);
    // Rows are the rotated basis vectors, so p·R is Quaternion::RotateVector of p.
    // The quaternion is used as given, without normalisation.
    static Matrix4& FromQuaternion(Matrix4& out, const Quaternion& q);
    static Matrix4& FromRotationTranslation(Matrix4& out, const Quaternion& q, const Vector3& t);
    static Matrix4& ComposeUniform(Matrix4& out, float s, const Quaternion& q, const Vector3& t);
    static Matrix4& Compose(Matrix4& out, const Vector3& s, const Quaternion& q, const Vector3& t);

    // View matrices. LookAtLH points view z at the target; LookAt (right-handed,
    // the cameras' one) points it away from the target.
    static Matrix4& LookAtLH(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up);
    static Matrix4& LookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up);

    // Projections; nothing is checked (equal near and far planes divide by zero).
    static Matrix4& PerspectiveLH(Matrix4& out, float w, float h, float zn, float zf);
    static Matrix4& PerspectiveFovLH(Matrix4& out, float fovy, float aspect, float zn, float zf);
    static Matrix4& OrthographicLH(Matrix4& out, float w, float h, float zn, float zf);
    static Matrix4& OrthographicOffCenterLH(Matrix4& out, float l, float r, float b, float t, float zn, float zf);
    static Matrix4& PerspectiveRH(Matrix4& out, float w, float h, float zn, float zf);
    static Matrix4& PerspectiveFovRH(Matrix4& out, float fovy, float aspect, float zn, float zf);
    static Matrix4& OrthographicRH(Matrix4& out, float w, float h, float zn, float zf);
    static Matrix4& OrthographicOffCenterRH(Matrix4& out, float l, float r, float b, float t, float zn, float zf);

    // out = this·b. out may be this or b.
    Matrix4& Multiply(Matrix4& out, const Matrix4& b) const;
    Matrix4& MultiplyInPlace(const Matrix4& b);
    Matrix4 operator*(const Matrix4& b) const
    {
        Matrix4 out;
        return Multiply(out, b);
    }

    Matrix4& Add(Matrix4& out, const Matrix4& b) const;
    Matrix4& Subtract(Matrix4& out, const Matrix4& b) const;
    Matrix4& AddInPlace(const Matrix4& b) { return Add(*this, b); }
    Matrix4& SubtractInPlace(const Matrix4& b) { return Subtract(*this, b); }

    // Cofactor inverse; a matrix whose determinant is exactly 0 gives the identity.
    Matrix4& Inverse(Matrix4& out) const;
    Matrix4 Inverse() const
    {
        Matrix4 out;
        return Inverse(out);
    }
    // out = this·inverse(b).
    Matrix4& Divide(Matrix4& out, const Matrix4& b) const;
    Matrix4& DivideInPlace(const Matrix4& b);
    // Gauss-Jordan with full pivoting; a singular matrix gives the identity.
    Matrix4& InverseGaussJordan(Matrix4& out) const;
    // For a 3x3 part that is a rotation times a uniform scale.
    Matrix4& InverseScaledRotation(Matrix4& out) const;
    Matrix4& Transpose(Matrix4& out) const;
    float Determinant() const;
    // Every element strictly within eps of the identity's (eps 0 never matches).
    bool IsIdentity(float eps) const;

    // p·M with w = 1, without the division by w.
    Vector3 TransformPoint(const Vector3& p) const
    {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
    }
    // p·M with w = 1; returns the fourth coordinate and writes the other three.
    float TransformPoint4(const Vector3& p, Vector3& out) const
    {
        out = TransformPoint(p);
        return p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    }
};
