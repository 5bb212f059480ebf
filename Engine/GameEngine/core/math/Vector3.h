#pragma once

#include <cstdint>

#include "core/math/Vector2.h"
#include "core/text/String.h"

// A position or direction. Right-handed, +Y up; an unrotated agent faces +Z and its
// right is -X.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static const Vector3 Up;       // (0, 1, 0)
    static const Vector3 Down;     // (0, -1, 0)
    static const Vector3 Right;    // (-1, 0, 0): an agent's right
    static const Vector3 Left;     // (1, 0, 0)
    static const Vector3 Forward;  // (0, 0, 1): facing of an unrotated agent
    static const Vector3 Backward; // (0, 0, -1)
    static const Vector3 One;      // (1, 1, 1): default scale
    static const Vector3 Zero;

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 Cross(const Vector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;

    // Scales to unit length; a vector shorter than 1e-20 is left as it is.
    Vector3& Normalize();
    Vector3 Normalized() const
    {
        Vector3 v = *this;
        return v.Normalize();
    }

    // angles = (u, v): u the azimuth about +Z measured from +X, v the angle from +Z.
    static Vector3& FromAngles(Vector3& out, const Vector2& angles);

    // Each coordinate as a fraction of [min, max]. Points outside the range are
    // clamped to it, so a field never spills into its neighbour.
    uint32_t PackRange32(const Vector3& min, const Vector3& max) const; // x 10, y 11, z 11 bits
    uint32_t PackRange24(const Vector3& min, const Vector3& max) const; // 8 bits each
    uint16_t PackRange16(const Vector3& min, const Vector3& max) const; // x 5, y 6, z 5 bits
    void UnpackRange32(uint32_t code, const Vector3& min, const Vector3& max);
    void UnpackRange24(uint32_t code, const Vector3& min, const Vector3& max);
    void UnpackRange16(uint16_t code, const Vector3& min, const Vector3& max);

    // "%f,%f,..." in the "C" locale; reading repeats the last number for missing ones.
    void ToString(String& out) const;
    void FromString(const String& text);

    // Equal when the squared distance is below 1e-8.
    static bool Equivalent(const Vector3& a, const Vector3& b);

    static constexpr int kSerializedSize = 12;
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};

inline constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

inline constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::Right{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Left{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::Backward{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};

// The inverse of Vector3::FromAngles: out = (atan2(n.y, n.x), acos(n.z)), with 0 for
// the azimuth of a normal along z. A normal holding NaN gives (0, 0) and a console
// line (the first 50 times in a run).
void NormalToSpherical(Vector2& out, const Vector3& normal);
