/*
 * Builds, interpolates and applies rotations stored as quaternions, and converts them to and from
 * Euler angles, axis and angle, and rotation vectors. Because q and -q are the same rotation, the
 * interpolators flip one input when the dot product is negative. CatmullRom is built wholly on
 * Slerp, and the alignment tests on RotateVector. Arguments of acos and asin are clamped or
 * range-checked, since rounding can push a unit value just past 1 and yield NaN.
 */
#include "core/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathText.h"

const Quaternion& Quaternion::Yaw180()
{
    // Built once, on the first call, and shared by reference from then on.
    static const Quaternion q(Vector3::Up, 3.14159265f);
    return q;
}

const Quaternion& Quaternion::PitchPositive90()
{
    static const Quaternion q(Vector3::Left, 1.57079633f);
    return q;
}

const Quaternion& Quaternion::PitchNegative90()
{
    static const Quaternion q(Vector3::Left, -1.57079633f);
    return q;
}

Quaternion& Quaternion::Normalize()
{
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to hold a direction, and dividing by it could overflow.
    if (len < 1e-20f) {
        *this = Identity;
    } else {
        float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        z *= inv;
        w *= inv;
    }
    return *this;
}

// axis should be unit length, as the final Normalize does not repair the angle: an axis of length
// 2 with 90 degrees gives a turn of about 127 degrees.
Quaternion& Quaternion::SetAxisAngle(const Vector3& axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    *this = Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    return Normalize();
}

Quaternion& Quaternion::Slerp(Quaternion& out, const Quaternion& a, const Quaternion& bIn, float t)
{
    Quaternion b = bIn;
    float d = a.Dot(b);
    // Negating b keeps its rotation but picks the shorter arc.
    if (d < 0.0f) {
        d = -d;
        b = -b;
    }
    float wa, wb;
    // For nearly equal inputs sin(theta) approaches 0, so plain linear weights take over. This
    // branch also catches a d rounded above 1, which acos would turn into NaN. Otherwise,
    // rotations 90 degrees apart have theta = 45 degrees, and t = 0.5 gives both weights as 0.541.
    if (1.0f - d > 1e-6f) {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    out = a * wa + b * wb;
    return out;
}

// When the inputs lie in opposite halves, the second form blends from -a to b. At t = 0 it returns
// -a, which is the same rotation as a.
Quaternion& Quaternion::Nlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t)
{
    if (a.Dot(b) >= 0.0f)
        out = a + (b - a) * t;
    else
        out = (a + b) * t - a;
    return out.Normalize();
}

Quaternion& Quaternion::CatmullRom(Quaternion& out, const Quaternion* q, float t)
{
    // The negated test also sends NaN to 0.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t >= 1.0f)
        t = 1.0f;
    Quaternion p01, p12, p23, p012, p123;
    // The keys sit at times -1, 0, 1 and 2, so each segment gets t shifted to its own start. The
    // first and last slerps run past their ends, which is why Slerp must not clamp t. At t = 0
    // every step yields q[1], at t = 1 the last one yields q[2], up to sign.
    Slerp(p01, q[0], q[1], t + 1.0f);
    Slerp(p12, q[1], q[2], t);
    Slerp(p23, q[2], q[3], t - 1.0f);
    Slerp(p012, p01, p12, (t + 1.0f) * 0.5f);
    Slerp(p123, p12, p23, t * 0.5f);
    return Slerp(out, p012, p123, t);
}

// Uses t = 2(u × v) and v + w·t + u × t, which equals q·v·q* for a unit q and saves two quaternion
// products. The copy of vIn keeps the input whole when out is the same vector.
Vector3& Quaternion::RotateVector(Vector3& out, const Vector3& vIn, const Quaternion& q)
{
    const Vector3 v = vIn;
    const Vector3 u(q.x, q.y, q.z);
    Vector3 t = u.Cross(v);
    t = t * 2.0f;
    const Vector3 ut = u.Cross(t);
    out = Vector3(v.x + q.w * t.x + ut.x, v.y + q.w * t.y + ut.y, v.z + q.w * t.z + ut.z);
    return out;
}

// The half-angle products are the three axis quaternions multiplied out. The closing Normalize
// only removes rounding error.
Quaternion& Quaternion::SetEuler(float ax, float ay, float az)
{
    float sx = std::sin(ax * 0.5f), cx = std::cos(ax * 0.5f);
    float sy = std::sin(ay * 0.5f), cy = std::cos(ay * 0.5f);
    float sz = std::sin(az * 0.5f), cz = std::cos(az * 0.5f);
    w = cx * cy * cz + sx * sy * sz;
    x = sx * cy * cz - cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
    return Normalize();
}

void Quaternion::GetEuler(float& ax, float& ay, float& az) const
{
    // For a unit quaternion test is half the sine of az. Beyond ±0.499, about 86 degrees, the X
    // and Y turns nearly share an axis, so ax is set to 0 and ay takes the whole turn. The cut
    // also keeps the asin argument below within ±0.998.
    float test = x * y + z * w;
    if (test > 0.499f) {
        ay = 2.0f * std::atan2(x, w);
        az = 1.5707964f;
        ax = 0.0f;
    } else if (test < -0.499f) {
        ay = -2.0f * std::atan2(x, w);
        az = -1.5707964f;
        ax = 0.0f;
    } else {
        ay = std::atan2(2.0f * y * w - 2.0f * x * z, 1.0f - 2.0f * y * y - 2.0f * z * z);
        az = std::asin(2.0f * test);
        ax = std::atan2(2.0f * x * w - 2.0f * y * z, 1.0f - 2.0f * x * x - 2.0f * z * z);
    }
}

Quaternion& Quaternion::SetDirection(const Vector3& d)
{
    float len = d.Length();
    if (len >= 0.99999899f && len <= 1.00000095f) {
        // Within the accepted length d.y can exceed 1 by a rounding step; asin would
        // turn that into NaN.
        float dy = std::clamp(d.y, -1.0f, 1.0f);
        // The pitch is negated because a positive turn about +X lowers +Z. Straight up, (0, 1, 0),
        // gives ax = -90 degrees, and (1, 0, 0) gives a yaw of 90 degrees.
        SetEuler(-std::asin(dy), std::atan2(d.x, d.z), 0.0f);
    }
    return *this;
}

void Quaternion::GetAxisAngle(Vector3& axis, float& angle) const
{
    // A unit quaternion can carry |w| a rounding step above 1; acos of that is NaN.
    angle = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
    // Near 0 and 2π the sine used as divisor below vanishes, and any axis describes the rotation
    // equally well.
    if ((angle > -1e-6f && angle < 1e-6f) || (angle > 6.2831845f && angle < 6.2831864f)) {
        axis = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    axis = Vector3(x, y, z) / std::sin(angle * 0.5f);
    axis.Normalize();
}

Quaternion& Quaternion::SetRotationVector(const Vector3& v)
{
    float theta = v.Length();
    w = std::cos(theta * 0.5f);
    // k is sin(theta/2)/theta. Below the threshold its series 1/2 - theta²/48 is used, which
    // avoids 0/0 and gives 0.5 at zero. The next term, theta⁴/3840, is under 5e-9 there, too small
    // to change a float near 0.5.
    float k = theta < 0.06499675f ? 0.5f - theta * theta * (1.0f / 48.0f) : std::sin(theta * 0.5f) / theta;
    x = k * v.x;
    y = k * v.y;
    z = k * v.z;
    return *this;
}

Vector3& Quaternion::GetRotationVector(Vector3& out) const
{
    float l = Vector3(x, y, z).Length();
    // l is the sine of half the angle, so turns below about 0.002 radians, or as close to a full
    // turn, become zero instead of being divided by a tiny length.
    if (l < 0.001f) {
        out = Vector3();
        return out;
    }
    float k = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f)) / l;
    out = Vector3(x * k, y * k, z * k);
    return out;
}

namespace {

// Compares where the rotations send the axes, not the components, so q and -q match. One axis past
// the limit is enough to fail.
bool AxesWithin(const Quaternion& a, const Quaternion& b, float limitDegrees)
{
    const Vector3 axes[3] = {Vector3::Right, Vector3::Up, Vector3::Forward};
    for (const Vector3& axis : axes) {
        Vector3 ra, rb;
        Quaternion::RotateVector(ra, axis, a);
        Quaternion::RotateVector(rb, axis, b);
        float d = ra.Dot(rb);
        // A dot of 1 or more means no measurable angle; skipping it also keeps acos within its
        // domain.
        if (d < 1.0f) {
            // Opposite axes can give a dot a rounding step below -1.
            float angle = std::acos(std::max(d, -1.0f)) * 57.29578f;
            if (angle > limitDegrees)
                return false;
        }
    }
    return true;
}

} // namespace

bool Quaternion::IsRoughlyAligned(const Quaternion& a, const Quaternion& b)
{
    return AxesWithin(a, b, 89.0f);
}

bool Quaternion::IsAlignedWithin(const Quaternion& a, const Quaternion& b, float scale)
{
    // A scale of 100, for example, allows 1.5 degrees per axis.
    return AxesWithin(a, b, 0.015f * scale);
}

namespace {
using Members = MathText::FloatMembers<Quaternion, &Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w>;
}

void Quaternion::WriteBytes(unsigned char* out) const
{
    // The shared member list fixes the order as x, y, z, w for both bytes and text, so reordering
    // it would break data already stored.
    Members::WriteBytes(*this, out);
}
void Quaternion::ReadBytes(const unsigned char* in)
{
    Members::ReadBytes(*this, in);
}
void Quaternion::ToString(String& out) const
{
    Members::ToString(*this, out);
}
void Quaternion::FromString(const String& text)
{
    Members::FromString(*this, text);
}
