#pragma once

#include "core/math/Vector3.h"
#include "core/text/String.h"

// A rotation (x, y, z, w), w the scalar part. Vectors rotate as q·v·q*, so in a
// product a·b the rotation b applies first. Rotations expect unit length but do not
// enforce it.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Quaternion(const Vector3& axis, float angle) { SetAxisAngle(axis, angle); }

    static const Quaternion Identity;
    // Rotations built from the axis-angle rule, shared by several subsystems.
    static const Quaternion& Yaw180();          // 180 degrees about Vector3::Up
    static const Quaternion& PitchPositive90(); // +90 degrees about Vector3::Left
    static const Quaternion& PitchNegative90(); // -90 degrees about Vector3::Left

    // Hamilton product.
    constexpr Quaternion operator*(const Quaternion& b) const
    {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Quaternion&) const = default;

    // The inverse of a unit quaternion.
    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }
    constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    // Unit length; anything shorter than 1e-20 becomes the identity.
    Quaternion& Normalize();

    // Axis-angle rule: (axis·sin(a/2), cos(a/2)), then normalised.
    Quaternion& SetAxisAngle(const Vector3& axis, float angle);

    // Spherical interpolation along the shorter arc; t is not clamped (extrapolates)
    // and the result is not renormalised.
    static Quaternion& Slerp(Quaternion& out, const Quaternion& from, const Quaternion& to, float t);
    Quaternion& Slerp(const Quaternion& to, float t, Quaternion& out) const { return Slerp(out, *this, to, t); }
    // Normalised linear interpolation along the shorter arc.
    static Quaternion& Nlerp(Quaternion& out, const Quaternion& from, const Quaternion& to, float t);
    // Catmull-Rom spline through keys[0..3] built from slerps; runs from keys[1]
    // (t = 0) to keys[2] (t = 1), t clamped to [0, 1].
    static Quaternion& CatmullRom(Quaternion& out, const Quaternion* keys, float t);
    // The same with this as the first of four consecutive keys.
    Quaternion& CatmullRom(Quaternion& out, float t) const { return CatmullRom(out, this, t); }

    // out = q·v·q*; v may alias out.
    static Vector3& RotateVector(Vector3& out, const Vector3& v, const Quaternion& q);
    Vector3 Rotate(const Vector3& v) const
    {
        Vector3 out;
        return RotateVector(out, v, *this);
    }

    // qZ·qY·qX: X first, then Y, then Z, about the fixed axes.
    Quaternion& SetEuler(float angleX, float angleY, float angleZ);
    // Heading/attitude/bank: decomposes as qY·qZ·qX, a different order from
    // SetEuler; the round trip holds only when at most one angle is non-zero.
    void GetEuler(float& angleX, float& angleY, float& angleZ) const;
    // Turns Vector3::Forward onto a unit direction with no roll; a direction whose
    // length is not within 1e-6 of 1 leaves the rotation unchanged.
    Quaternion& SetDirection(const Vector3& direction);

    // Axis (1, 0, 0) for a rotation within 1e-6 of 0 or 2π.
    void GetAxisAngle(Vector3& axis, float& angle) const;

    // Exponential map: v is axis times angle.
    Quaternion& SetRotationVector(const Vector3& v);
    // Logarithm map; zero for rotations with |xyz| below 0.001.
    Vector3& GetRotationVector(Vector3& out) const;

    // True when the rotated Right, Up and Forward axes of a and b are each within 89
    // degrees of each other.
    static bool IsRoughlyAligned(const Quaternion& a, const Quaternion& b);
    // The same test with the limit 0.015·scale degrees.
    static bool IsAlignedWithin(const Quaternion& a, const Quaternion& b, float scale);

    // "%f,%f,..." in the "C" locale; reading repeats the last number for missing ones.
    void ToString(String& out) const;
    void FromString(const String& text);

    // Equal only when all four components are exactly equal.
    static bool Equivalent(const Quaternion& a, const Quaternion& b) { return a == b; }

    static constexpr int kSerializedSize = 16;
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};

inline constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};
