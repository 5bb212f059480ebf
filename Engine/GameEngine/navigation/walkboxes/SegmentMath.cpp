/*
 * Finds closest points on segments by solving for the infinite lines first and clamping to the
 * ends afterwards. The two-segment case falls back on the point-to-segment one whenever a clamp,
 * or parallel lines, makes the line solution unusable.
 */
#include "navigation/walkboxes/SegmentMath.h"

#include <cmath>

namespace segment_math {

Vector3 NearestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    // Still scaled by the squared length, so the range checks need no division: on a segment from
    // 0 to 4, p = 1 gives 4 of 16, hence 4 * 4 / 16 = 1.
    const float t = (p - a).Dot(ab);
    if (t < 0.0f || lengthSquared == 0.0f)
        return a;
    if (t > lengthSquared)
        return b;
    return a + ab * t / lengthSquared;
}

void ClosestPointsOfSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1, Vector3& onA,
                             Vector3* onB)
{
    const Vector3 u = a1 - a0;
    const Vector3 v = b1 - b0;
    const Vector3 w = b0 - a0;
    const Vector3 n = u.Cross(v);
    const float nn = n.LengthSquared();
    if (nn == 0.0f) {
        onA = NearestPointOnSegment(a0, a1, b0);
        if (onB)
            *onB = NearestPointOnSegment(b0, b1, onA);
        return;
    }
    const float s = w.Cross(v).Dot(n) / nn;
    const float t = w.Cross(u).Dot(n) / nn;
    const bool sInside = s > 0.0f && s < 1.0f;
    const bool tInside = t > 0.0f && t < 1.0f;
    onA = s >= 1.0f ? a1 : (sInside ? a0 + u * s : a0);
    const Vector3 pointB = t >= 1.0f ? b1 : (tInside ? b0 + v * t : b0);
    // Once B's parameter is clamped, s no longer belongs to that point, so A's point is found
    // anew.
    if (!tInside)
        onA = NearestPointOnSegment(a0, a1, pointB);
    if (onB)
        *onB = sInside ? pointB : NearestPointOnSegment(b0, b1, onA);
}

Vector3 Normalized(const Vector3& v)
{
    const float length = v.Length();
    return length >= 1e-20f ? v / length : v;
}

} // namespace segment_math
