#pragma once

#include <cmath>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

namespace camera_test {

// The test's own arithmetic, in double, to check the camera against.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3() = default;
    D3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit D3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
    D3 Cross(const D3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double Length() const { return std::sqrt(Dot(*this)); }
};

// v turned by the unit quaternion q (q v q*); conjugate: by its inverse.
inline D3 Rotate(const Quaternion& q, const D3& v, bool conjugate = false)
{
    const double s = conjugate ? -1.0 : 1.0;
    const D3 u(q.x * s, q.y * s, q.z * s);
    const double w = q.w;
    return u * (2.0 * u.Dot(v)) + v * (w * w - u.Dot(u)) + u.Cross(v) * (2.0 * w);
}

constexpr double kPi = 3.14159265358979323846;

// The vertical field of view (radians) of a "Field of View" value.
inline double VerticalAngle(double degrees)
{
    return degrees / (4.0 / 3.0) * kPi / 180.0;
}

// A signed distance from a camera-space plane (normal n, distance d).
struct DPlane {
    D3 n;
    double d = 0;
    double Distance(const D3& p) const { return n.Dot(p) + d; }
};

// The five camera-space planes of a perspective camera: near, A, B, C, D.
inline void PerspectivePlanes(double nearClip, double horizontal, double vertical, DPlane (&out)[5])
{
    const double h = horizontal / 2.0;
    const double v = vertical / 2.0;
    out[0] = {D3(0, 0, 1), -nearClip};
    out[1] = {D3(-std::cos(h), 0, std::sin(h)), 0};
    out[2] = {D3(std::cos(h), 0, std::sin(h)), 0};
    out[3] = {D3(0, -std::cos(v), std::sin(v)), 0};
    out[4] = {D3(0, std::cos(v), std::sin(v)), 0};
}

} // namespace camera_test
