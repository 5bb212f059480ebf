#pragma once

#include <cstdint>

// Two floats: texture coordinates, screen positions, pairs of angles.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const;

    // Each coordinate of a point inside [min, max] as a 16-bit fraction of the range
    // (x in bits 0-15, y in bits 16-31). Points outside the range are clamped to it.
    uint32_t PackRange32(const Vector2& min, const Vector2& max) const;
    void UnpackRange32(uint32_t code, const Vector2& min, const Vector2& max);

    // Equal when the squared distance is below 1e-6.
    static bool Equivalent(const Vector2& a, const Vector2& b);

    static constexpr int kSerializedSize = 8;
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};
