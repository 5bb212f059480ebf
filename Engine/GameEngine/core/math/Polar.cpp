/*
 * Converts between vectors and a radius with two angles in radians, and reads and writes those
 * three floats as bytes or text. SetFromVector gets the angles from the normalised direction,
 * while ToVector3 rotates a vector of length mR with two quaternions. All four serialising methods
 * share one member list, which keeps their field order the same.
 */
#include "core/math/Polar.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathText.h"
#include "core/math/Quaternion.h"

Polar& Polar::SetFromVector(const Vector3& v)
{
    float len = v.Length();
    Vector3 dir = v;
    // Avoids dividing by a zero length. dir keeps v itself, so a zero vector gives both angles as
    // 0.
    if (len < 1e-20f) {
        mR = 0.0f;
    } else {
        mR = len;
        dir = v / len;
    }
    mTheta = std::atan2(dir.x, dir.z);
    // Rounding in the division can leave dir.y just past 1, where asin returns NaN.
    mPhi = -std::asin(std::clamp(dir.y, -1.0f, 1.0f));
    return *this;
}

Vector3& Polar::ToVector3(Vector3& out) const
{
    Quaternion yaw(Vector3::Up, mTheta);
    Quaternion pitch(Vector3::Right, mPhi);
    Vector3 v(0.0f, 0.0f, mR);
    // Pitch must come before yaw, since the yaw turns the already tilted vector about Up. v is
    // both input and output, which RotateVector allows.
    Quaternion::RotateVector(v, v, pitch);
    return Quaternion::RotateVector(out, v, yaw);
}

bool Polar::Equivalent(const Polar& p, const Polar& q)
{
    // Compares the stored numbers without wrapping, so angles of π and -π count as different.
    auto near = [](float a, float b) { return a - 1e-6f <= b && b <= a + 1e-6f; };
    return near(p.mR, q.mR) && near(p.mTheta, q.mTheta) && near(p.mPhi, q.mPhi);
}

namespace {
using Members = MathText::FloatMembers<Polar, &Polar::mR, &Polar::mTheta, &Polar::mPhi>;
}

void Polar::WriteBytes(unsigned char* out) const
{
    Members::WriteBytes(*this, out);
}
void Polar::ReadBytes(const unsigned char* in)
{
    Members::ReadBytes(*this, in);
}
void Polar::ToString(String& out) const
{
    Members::ToString(*this, out);
}
void Polar::FromString(const String& text)
{
    Members::FromString(*this, text);
}
