/*
 * Implements the two-float vector's length, range packing and tolerance test, and passes its byte
 * conversion to a member list in x, y order.
 */
#include "core/math/Vector2.h"

#include <cmath>

#include "core/math/MathText.h"
#include "core/math/PackedField.h"

float Vector2::Length() const
{
    return std::sqrt(LengthSquared());
}

uint32_t Vector2::PackRange32(const Vector2& min, const Vector2& max) const
{
    return PackRangeField(x, min.x, max.x, 65535) | PackRangeField(y, min.y, max.y, 65535) << 16;
}

void Vector2::UnpackRange32(uint32_t code, const Vector2& min, const Vector2& max)
{
    // Needs the same min and max as the packing, since the code holds just fractions of the range.
    x = UnpackRangeField(code & 0xFFFF, min.x, max.x, 65535);
    y = UnpackRangeField(code >> 16, min.y, max.y, 65535);
}

bool Vector2::Equivalent(const Vector2& a, const Vector2& b)
{
    // That is a distance of 0.001; NaN never compares equivalent.
    return (a - b).LengthSquared() < 1e-6f;
}

namespace {
using Members = MathText::FloatMembers<Vector2, &Vector2::x, &Vector2::y>;
}

void Vector2::WriteBytes(unsigned char* out) const
{
    Members::WriteBytes(*this, out);
}
void Vector2::ReadBytes(const unsigned char* in)
{
    Members::ReadBytes(*this, in);
}
