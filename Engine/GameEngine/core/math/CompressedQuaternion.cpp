/*
 * Packs a unit quaternion as sign bits, a quantised w and an index for the direction of its vector
 * part, and unpacks it again. Both widths share DirectionIndex and DecodeDirection and differ in
 * the row count, the w scale and the treatment of the sign of w. The vector length is not stored,
 * since it follows from w.
 */
#include "core/math/CompressedQuaternion.h"

#include <algorithm>
#include <cmath>

#include "core/math/Polar.h"

namespace {

bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

uint64_t IntegerSqrt(uint64_t n)
{
    // The double root is only a first guess; the two loops settle it on the exact floor, because a
    // row off by one would decode to another direction.
    uint64_t p = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (p * p > n)
        --p;
    while ((p + 1) * (p + 1) <= n)
        ++p;
    return p;
}

// The direction of the (non-negative) vector part as a pitch row and a yaw step on
// it: row 0 is straight up, the last row the horizon; row p holds 2p + 1 steps.
uint64_t DirectionIndex(const Quaternion& c, float rows)
{
    Vector3 d(std::fabs(c.x), std::fabs(c.y), std::fabs(c.z));
    float len = d.Length();
    if (len < 1e-20f)
        return 0;
    d = d / len;
    Polar polar;
    polar.SetFromVector(d);
    float pitch = std::fabs(polar.mPhi) * 57.29578f;
    float yaw = std::fabs(polar.mTheta) * 57.29578f;
    uint64_t rowCount = static_cast<uint64_t>(rows);
    // The min keeps the unsigned subtraction from wrapping when rounding takes the pitch past 90
    // degrees.
    uint64_t p = rowCount - std::min(static_cast<uint64_t>(pitch / 90.0f * rows), rowCount);
    float r = static_cast<float>(2 * p);
    uint64_t k = static_cast<uint64_t>(yaw / 90.0f * r);
    // Row p starts at p² and ends at p² + 2p, just before (p + 1)², so rows pack without gaps.
    // With 510 rows, pitch 45 and yaw 45 give p = 255, k = 255 and index 65280; the largest index,
    // 261120, fits 18 bits.
    return p * p + k;
}

// Rebuilds the vector part from a direction index, scaled to the length that makes
// (x, y, z, w) a unit quaternion, and applies the sign bits.
void DecodeDirection(Quaternion& q, uint64_t n, float rows, float w, uint64_t signBits)
{
    uint64_t p = IntegerSqrt(n);
    uint64_t k = n - p * p;
    float r = static_cast<float>(2 * p);
    float pitch = (rows - static_cast<float>(p)) / rows * 90.0f;
    // Row 0 holds a single step, so its yaw is 0 and the division is skipped.
    float yaw = r > 0.0f ? 90.0f * static_cast<float>(k) / r : 0.0f;
    Vector3 dir;
    Polar(1.0f, yaw * 0.017453292f, pitch * 0.017453292f).ToVector3(dir);
    float l = dir.Length();
    if (l >= 1e-20f)
        dir = dir * (std::sqrt(1.0f - w * w) / l);
    q = Quaternion((signBits & 1) ? -dir.x : dir.x, (signBits & 2) ? -dir.y : dir.y, (signBits & 4) ? -dir.z : dir.z,
                   w);
}

} // namespace

uint32_t CompressedQuaternion::Encode(Quaternion& q)
{
    q.Normalize();
    Quaternion c = q;
    if (!IsFinite(c))
        return 0;
    if (c.w < 0.0f)
        c = -c;
    // A unit w can sit a rounding step above 1.
    float oneMinusW = 1.0f - c.w;
    // The square root spaces the steps more finely near w = 1, where rotations are small. For w =
    // 0.75 the index is 1023, which decodes to about 0.7502.
    uint32_t i = oneMinusW > 0.0f ? static_cast<uint32_t>(std::sqrt(oneMinusW) * 2047.0f) : 0;
    uint32_t signs = (c.x < 0.0f ? 1u : 0u) | (c.y < 0.0f ? 2u : 0u) | (c.z < 0.0f ? 4u : 0u);
    uint32_t n = static_cast<uint32_t>(DirectionIndex(c, 510.0f));
    return signs | i << 3 | n << 14;
}

void CompressedQuaternion::Decode(Quaternion& q, uint32_t code)
{
    uint32_t i = (code >> 3) & 0x7FF;
    if (i == 0) {
        q = Quaternion::Identity;
        return;
    }
    float s = static_cast<float>(i) / 2047.0f;
    DecodeDirection(q, code >> 14, 510.0f, 1.0f - s * s, code);
    q.Normalize();
}

uint64_t CompressedQuaternion::EncodeWide(const Quaternion& q)
{
    Quaternion c = q;
    c.Normalize();
    if (!IsFinite(c))
        return 0;
    // Signs come from q, before c may be negated; DecodeWide therefore restores x, y and z
    // directly and flips only w.
    uint64_t code = (q.x < 0.0f ? 1u : 0u) | (q.y < 0.0f ? 2u : 0u) | (q.z < 0.0f ? 4u : 0u);
    if (c.w < 0.0f) {
        c = -c;
        code |= 8;
    }
    float oneMinusW = 1.0f - c.w;
    uint64_t i = oneMinusW > 0.0f ? static_cast<uint64_t>(std::sqrt(oneMinusW) * 4095.0f) : 0;
    return code | i << 4 | DirectionIndex(c, 65534.0f) << 16;
}

void CompressedQuaternion::DecodeWide(Quaternion& q, uint32_t low, uint32_t high)
{
    const uint64_t code = low | static_cast<uint64_t>(high) << 32;
    const bool negativeW = (code & 8) != 0;
    uint64_t i = (code >> 4) & 0xFFF;
    if (i == 0) {
        q = Quaternion(0.0f, 0.0f, 0.0f, negativeW ? -1.0f : 1.0f);
        return;
    }
    float s = static_cast<float>(i) / 4095.0f;
    DecodeDirection(q, (code >> 16) & 0xFFFFFFFFu, 65534.0f, 1.0f - s * s, code);
    if (negativeW)
        q.w = -q.w;
    q.Normalize();
}
