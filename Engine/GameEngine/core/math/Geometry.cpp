/*
 * Answers nearest-point, intersection, containment and overlap queries, derives texture axes and
 * solves polynomials. ClosestPointOnTriangle builds on PointInTriangle and NearestPointOnSegment,
 * while the segment-to-segment query has its own inclusive helper and an endpoint fallback for
 * parallel input. Many guards are written as negated comparisons so that NaN takes the rejecting
 * branch. The functions that return bool write their outputs only when they return true.
 */
#include "core/math/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Nearest point of segment a-b to p with inclusive end tests, so the ends come back
// exactly; a zero-length segment gives a.
Vector3 NearestOnSegmentInclusive(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 d = b - a;
    const float u = p.Dot(d) - a.Dot(d);
    const float dd = d.LengthSquared();
    // u is the segment parameter times dd, so the end tests need no division. Past both tests 0 <
    // u < dd holds, which also proves dd is not zero.
    if (!(u > 0.0f))
        return a;
    if (u >= dd)
        return b;
    return a + d * (u / dd);
}

// Parallel or zero-length segments: the closest of the four endpoint-to-segment
// pairings, the earlier on ties.
void ClosestEndpointPairing(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& out1,
                            Vector3& out2)
{
    // Each row pairs a point of the first segment with a point of the second, in that order, so
    // the winning row copies straight to the outputs.
    const Vector3 c[4][2] = {
        {p1, NearestOnSegmentInclusive(p2, q2, p1)},
        {q1, NearestOnSegmentInclusive(p2, q2, q1)},
        {NearestOnSegmentInclusive(p1, q1, p2), p2},
        {NearestOnSegmentInclusive(p1, q1, q2), q2},
    };
    int best = 0;
    float bestDist = (c[0][0] - c[0][1]).LengthSquared();
    for (int i = 1; i < 4; ++i) {
        float dist = (c[i][0] - c[i][1]).LengthSquared();
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    out1 = c[best][0];
    out2 = c[best][1];
}

} // namespace

float PointLineDistance(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float abSq = ab.LengthSquared();
    if (abSq == 0.0f)
        return (p - a).Length();
    // The cross product's length is the distance times |ab|. For a = (0,0,0), b = (2,0,0), p =
    // (5,3,0) it is 6, and sqrt(36 / 4) gives 3 even though p lies beyond b.
    return std::sqrt((a - p).Cross(ab).LengthSquared() / abSq);
}

Vector3& NearestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 d = b - a;
    const float t = p.Dot(d) - a.Dot(d);
    const float dd = d.LengthSquared();
    if (t < 0.0f || dd == 0.0f)
        out = a;
    else if (t > dd)
        out = b;
    else
        out = a + d * (t / dd);
    return out;
}

Vector3& ClosestPointOnRay(Vector3& out, const Vector3& o, const Vector3& dir, const Vector3& p)
{
    // Dividing by dd below lets dir have any length: with o at the origin, dir = (2,0,0) and p =
    // (6,1,0), t is 12, dd is 4 and the result is (6,0,0).
    const float t = p.Dot(dir) - dir.Dot(o);
    const float dd = dir.LengthSquared();
    if (t < 0.0f || dd == 0.0f)
        out = o;
    else
        out = o + dir * (t / dd);
    return out;
}

void ClosestPointsBetweenSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                  Vector3* out1, Vector3* out2)
{
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p2 - p1;
    const Vector3 n = d1.Cross(d2);
    const float nn = n.LengthSquared();
    float s = 0.0f, t = 0.0f;
    bool skew = nn > 0.0f;
    if (skew) {
        const float k = 1.0f / nn;
        // s and t locate the closest points of the two infinite lines, as fractions of d1 and d2.
        // Values outside 0..1 are brought back to the segments below.
        s = r.Cross(d2).Dot(n) * k;
        t = r.Cross(d1).Dot(n) * k;
        // Nearly parallel segments can overflow the parameters.
        skew = std::isfinite(s) && std::isfinite(t);
    }
    Vector3 c1, c2;
    if (!skew) {
        ClosestEndpointPairing(p1, q1, p2, q2, c1, c2);
    } else {
        bool sInterior = false;
        if (s >= 1.0f) {
            c1 = q1;
        } else {
            c1 = p1;
            if (s > 0.0f) {
                c1 = p1 + d1 * s;
                sInterior = true;
            }
        }
        Vector3 onSecond;
        if (t > 0.0f && t < 1.0f) {
            onSecond = p2 + d2 * t;
        } else {
            onSecond = t >= 1.0f ? q2 : p2;
            // The second point is now fixed at an end, so the first must be found again for that
            // end; the c1 chosen from s belonged to a different point.
            c1 = NearestOnSegmentInclusive(p1, q1, onSecond);
        }
        // When s was clamped, c1 is an end or was projected anew, so the second point is projected
        // again from it. With s inside, onSecond already matches.
        c2 = sInterior ? onSecond : NearestOnSegmentInclusive(p2, q2, c1);
    }
    // Both results are finished before either output is written, so an output may alias an input
    // point.
    if (out1)
        *out1 = c1;
    if (out2)
        *out2 = c2;
}

Vector3& ClosestPointOnTriangle(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    Vector3 n = (b - a).Cross(c - a);
    n.Normalize();
    // Drops p onto the triangle's plane along the unit normal.
    const Vector3 q = p - n * (n.Dot(p) - n.Dot(a));
    if (PointInTriangle(q, a, b, c)) {
        out = q;
        return out;
    }
    Vector3 e[3];
    NearestPointOnSegment(e[0], a, b, q);
    NearestPointOnSegment(e[1], b, c, q);
    NearestPointOnSegment(e[2], c, a, q);
    int best = 0;
    // The edge points were found from q but are compared by distance to p. Both rank them alike,
    // since p - q is perpendicular to the plane. For (0,0,0), (2,0,0), (0,2,0) and p = (2,2,1), q
    // is (2,2,0) and edge b-c wins with (1,1,0).
    float bestDist = (e[0] - p).Length();
    for (int i = 1; i < 3; ++i) {
        float dist = (e[i] - p).Length();
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    out = e[best];
    return out;
}

bool IntersectRayPlane(const Vector3& start, const Vector3& through, const float plane[4], Vector3& out)
{
    const Vector3 diff = through - start;
    const float len = diff.Length();
    if (!(len > 0.0f))
        return false;
    const Vector3 dir = diff / len;
    const Vector3 n(plane[0], plane[1], plane[2]);
    const float h = n.Dot(dir);
    if (h == 0.0f)
        return false;
    // With a unit normal, n * -d is a point on the plane, so t is the distance along dir. For the
    // plane y = 2 (0, 1, 0, -2), a start at the origin and a ray straight up, t is 2; the hit may
    // lie past through.
    const float t = n.Dot(n * -plane[3] - start) / h;
    if (!(t >= 0.0f))
        return false;
    const Vector3 hit = start + dir * t;
    // A nearly parallel ray has a tiny h, which can push t and the hit out of float range.
    if (!IsFinite(hit))
        return false;
    out = hit;
    return true;
}

bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    Vector3 n = (b - a).Cross(c - b);
    if (n.Length() < 1e-20f)
        return false;
    n.Normalize();
    // p must lie on the inner side of each edge. The normal comes from the same vertex order, so
    // either winding works, and the height of p above the plane has no effect.
    if (n.Dot((b - a).Cross(p - a)) < 0.0f)
        return false;
    if (n.Dot((c - b).Cross(p - b)) < 0.0f)
        return false;
    return n.Dot((a - c).Cross(p - c)) >= 0.0f;
}

bool CollinearOverlap(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, int& first, int& second)
{
    const Vector3 ab = b - a;
    const Vector3 cd = d - c;
    const float abLen = ab.Length();
    const float ab2 = ab.LengthSquared();
    const float cd2 = cd.LengthSquared();
    if (!(abLen > 0.0f) || !(cd2 > 0.0f))
        return false;
    const Vector3 u = ab / abLen;
    for (const Vector3* pt : {&c, &d}) {
        const Vector3 v = *pt - a;
        // A point within about 0.03 of a has no dependable direction and counts as on the line.
        // Others must lie within about 0.26 degrees of it as seen from a; fabs admits points
        // behind a.
        if (v.LengthSquared() > 0.001f) {
            float cosine = std::fabs(u.Dot(v)) / v.Length();
            if (!(cosine >= 0.99999f))
                return false;
        }
    }
    // sa and sb place a and b along c-d (0 at c, 1 at d); tc and td place c and d along a-b.
    const float sa = (a - c).Dot(cd) / cd2;
    const float sb = (b - c).Dot(cd) / cd2;
    const float tc = (c - a).Dot(ab) / ab2;
    const float td = (d - a).Dot(ab) / ab2;
    // Both ends of a-b at or beyond the same end of c-d means the segments are apart or merely
    // touch, which is not an overlap.
    if ((sa >= 0.99999f && sb >= 0.99999f) || (sa <= 1e-5f && sb <= 1e-5f))
        return false;
    auto in = [](float v) { return v >= 0.0f && v <= 1.0f; };
    const bool aIn = in(sa), bIn = in(sb), cIn = in(tc), dIn = in(td);
    auto answer = [&](int f, int s) {
        first = f;
        second = s;
        return true;
    };
    // Full containment comes first, then partial overlaps of segments that run the same way. On
    // one axis, a = 0, b = 4, c = 2, d = 6 gives sb = 0.5 and tc = 0.5, so the answer is 2, 1.
    if (aIn && bIn)
        return answer(0, 1);
    if (cIn && dIn)
        return answer(2, 3);
    if (aIn && dIn)
        return answer(0, 3);
    if (cIn && bIn)
        return answer(2, 1);
    // From here on the partial overlaps are those of segments running in opposite directions.
    if (!cIn && bIn && dIn)
        return answer(1, 3);
    if (aIn && cIn)
        return answer(0, 2);
    return false;
}

void TangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0, const Vector2& uv1,
                  const Vector2& uv2, Vector3& tangent, Vector3& bitangent)
{
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    const float du1 = uv1.x - uv0.x, dv1 = uv1.y - uv0.y;
    const float du2 = uv2.x - uv0.x, dv2 = uv2.y - uv0.y;
    // Solves e1 = du1·T + dv1·B and e2 = du2·T + dv2·B for T and B. The determinant is negative
    // for a mirrored mapping, so dividing by it sets the direction of the axes as well as their
    // length.
    const float det = du1 * dv2 - du2 * dv1;
    if (!(std::fabs(det) >= 1e-8f)) {
        tangent = Vector3();
        bitangent = Vector3();
        return;
    }
    tangent = (e1 * dv2 - e2 * dv1) / det;
    tangent.Normalize();
    bitangent = (e2 * du1 - e1 * du2) / det;
    bitangent.Normalize();
}

Vector3& Tangent(Vector3& out, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0,
                 const Vector2& uv1, const Vector2& uv2)
{
    Vector3 bitangent;
    TangentFrame(p0, p1, p2, uv0, uv1, uv2, out, bitangent);
    return out;
}

Vector3& Bitangent(Vector3& out, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0,
                   const Vector2& uv1, const Vector2& uv2)
{
    Vector3 tangent;
    TangentFrame(p0, p1, p2, uv0, uv1, uv2, tangent, out);
    return out;
}

bool SolveQuadratic(float a, float b, float c, float& x1, float& x2)
{
    if (a == 0.0f)
        return false;
    const float disc = b * b - 4.0f * a * c;
    if (!(disc > 0.0f))
        return false;
    // Adding the root with the sign of b avoids cancellation and keeps q away from zero for c / q.
    // The roots are not sorted: x² - 3x + 2 gives q = 2, so x1 = 2 and x2 = 1.
    const float q = -0.5f * (b + (b < 0.0f ? -1.0f : 1.0f) * std::sqrt(disc));
    const float r1 = q / a;
    const float r2 = c / q;
    if (!std::isfinite(r1) || !std::isfinite(r2))
        return false;
    x1 = r1;
    x2 = r2;
    return true;
}

bool SolveCubic(float a, float b, float c, float d, float& x1, float& x2, float& x3)
{
    if (a == 0.0f)
        return false;
    const float g = b / a, h = c / a, k = d / a;
    if (!std::isfinite(g) || !std::isfinite(h) || !std::isfinite(k))
        return false;
    // Substituting x = y - g/3 removes the square term and leaves y³ + p·y + q. D above zero means
    // one real root.
    const float p = h - g * g / 3.0f;
    const float q = k - g * h / 3.0f + 2.0f * g * g * g / 27.0f;
    const float D = q * q / 4.0f + p * p * p / 27.0f;
    if (!(D <= 0.0f))
        return false;
    const float shift = -g / 3.0f;
    const float s = std::sqrt(q * q / 4.0f - D);
    // A triple root has s = 0, which would divide by zero in the cosine below.
    if ((D == 0.0f && q == 0.0f) || s == 0.0f) {
        x1 = x2 = x3 = shift;
        return true;
    }
    const float r = std::pow(s, 1.0f / 3.0f);
    // Rounding can push the cosine a step outside [-1, 1].
    const float theta = std::acos(std::clamp(-q / (2.0f * s), -1.0f, 1.0f)) / 3.0f;
    const float ct = std::cos(theta), st = std::sin(theta);
    const float root3 = 1.7320508f;
    // theta lies in 0..60 degrees, so apart from rounding x1 is the largest root, x2 the smallest
    // and x3 the middle one. x³ - 6x² + 11x - 6 has theta = 30 degrees and gives 3, 1, 2.
    const float r1 = 2.0f * r * ct + shift;
    const float r2 = -r * (ct + root3 * st) + shift;
    const float r3 = -r * (ct - root3 * st) + shift;
    if (!std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(r3))
        return false;
    x1 = r1;
    x2 = r2;
    x3 = r3;
    return true;
}
