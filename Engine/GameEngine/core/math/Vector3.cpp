/*
 * Implements vector length, range packing, serialization and the conversion between directions and
 * spherical angles. Packing and unpacking must agree on both the bit layout and the min and max,
 * because the code stores neither. Bytes and text go through one shared member list, so both use
 * the order x, y, z.
 */
#include "core/math/Vector3.h"

#include <atomic>
#include <cmath>

#include "core/console/ConsoleBase.h"
#include "core/math/MathText.h"
#include "core/math/PackedField.h"

namespace {

// A bad normal usually repeats every frame; the message is capped per run.
std::atomic<int> sInvalidNormalReports{0};

void ReportInvalidNormal()
{
    // The early load stops the counter from growing once the cap is reached. The fetch_add below
    // then decides who prints, so threads racing past this check still cannot exceed 50 lines.
    if (sInvalidNormalReports.load(std::memory_order_relaxed) >= 50)
        return;
    if (sInvalidNormalReports.fetch_add(1, std::memory_order_relaxed) < 50)
        ConsolePrintf(0, nullptr, "NormalToSpherical - given invalid normal\n");
}

} // namespace

float Vector3::Length() const
{
    return std::sqrt(LengthSquared());
}

Vector3& Vector3::Normalize()
{
    float len = Length();
    // Guards the division; a NaN length fails the test too and leaves the vector untouched.
    if (len >= 1e-20f) {
        float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return *this;
}

Vector3& Vector3::FromAngles(Vector3& out, const Vector2& angles)
{
    // The sine of the polar angle is the radius of the circle in the xy plane: angles (0, pi/2)
    // give about (1, 0, 0).
    float sinV = std::sin(angles.y);
    out = Vector3(std::cos(angles.x) * sinV, std::sin(angles.x) * sinV, std::cos(angles.y));
    return out;
}

uint32_t Vector3::PackRange32(const Vector3& min, const Vector3& max) const
{
    // x fills bits 0-9, y bits 10-20 and z bits 21-31; the maxima 1023 and 2047 are the largest
    // values of 10 and 11 bits.
    return PackRangeField(x, min.x, max.x, 1023) | PackRangeField(y, min.y, max.y, 2047) << 10 |
           PackRangeField(z, min.z, max.z, 2047) << 21;
}

uint32_t Vector3::PackRange24(const Vector3& min, const Vector3& max) const
{
    return PackRangeField(x, min.x, max.x, 255) | PackRangeField(y, min.y, max.y, 255) << 8 |
           PackRangeField(z, min.z, max.z, 255) << 16;
}

uint16_t Vector3::PackRange16(const Vector3& min, const Vector3& max) const
{
    return static_cast<uint16_t>(PackRangeField(x, min.x, max.x, 31) | PackRangeField(y, min.y, max.y, 63) << 5 |
                                 PackRangeField(z, min.z, max.z, 31) << 11);
}

void Vector3::UnpackRange32(uint32_t code, const Vector3& min, const Vector3& max)
{
    x = UnpackRangeField(code & 0x3FF, min.x, max.x, 1023);
    y = UnpackRangeField((code >> 10) & 0x7FF, min.y, max.y, 2047);
    z = UnpackRangeField((code >> 21) & 0x7FF, min.z, max.z, 2047);
}

void Vector3::UnpackRange24(uint32_t code, const Vector3& min, const Vector3& max)
{
    x = UnpackRangeField(code & 0xFF, min.x, max.x, 255);
    y = UnpackRangeField((code >> 8) & 0xFF, min.y, max.y, 255);
    z = UnpackRangeField((code >> 16) & 0xFF, min.z, max.z, 255);
}

void Vector3::UnpackRange16(uint16_t code, const Vector3& min, const Vector3& max)
{
    // Masks and maxima mirror PackRange16 and must change together with it.
    x = UnpackRangeField(code & 0x1F, min.x, max.x, 31);
    y = UnpackRangeField((code >> 5) & 0x3F, min.y, max.y, 63);
    z = UnpackRangeField((code >> 11) & 0x1F, min.z, max.z, 31);
}

bool Vector3::Equivalent(const Vector3& a, const Vector3& b)
{
    return (a - b).LengthSquared() < 1e-8f;
}

void NormalToSpherical(Vector2& out, const Vector3& n)
{
    if (std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z)) {
        ReportInvalidNormal();
        out = Vector2(0.0f, 0.0f);
        return;
    }
    // The explicit zero matters for signed zeros: atan2(0, -0) would give pi.
    float u = (n.x == 0.0f && n.y == 0.0f) ? 0.0f : std::atan2(n.y, n.x);
    float v;
    // Rounding can push a unit normal's z slightly past 1, such as 1.0000001, where acos would
    // return NaN.
    if (n.z >= 1.0f)
        v = 0.0f;
    else if (n.z <= -1.0f)
        v = 3.1415927f;
    else
        v = std::acos(n.z);
    out = Vector2(u, v);
}

namespace {
using Members = MathText::FloatMembers<Vector3, &Vector3::x, &Vector3::y, &Vector3::z>;
}

void Vector3::WriteBytes(unsigned char* out) const
{
    Members::WriteBytes(*this, out);
}
void Vector3::ReadBytes(const unsigned char* in)
{
    Members::ReadBytes(*this, in);
}
void Vector3::ToString(String& out) const
{
    Members::ToString(*this, out);
}
void Vector3::FromString(const String& text)
{
    Members::FromString(*this, text);
}
