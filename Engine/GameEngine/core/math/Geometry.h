#pragma once

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

// Queries on points, segments, rays, planes and triangles for navigation, picking
// and the bounding-volume tests. Degenerate input (zero-length segments or
// directions, parallel segments, zero-area triangles) gives finite answers, and a
// query that reports success never reports it with a NaN result.

// Distance of p from the infinite line through a and b (from a when a = b).
float PointLineDistance(const Vector3& a, const Vector3& b, const Vector3& p);

// The point of segment a-b nearest to p (a when a = b).
Vector3& NearestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p);

// The point of the ray nearest to p; there is no far end (origin when the
// direction is zero).
Vector3& ClosestPointOnRay(Vector3& out, const Vector3& origin, const Vector3& direction, const Vector3& p);

// The closest points of segments p1-q1 (out1) and p2-q2 (out2); either output may be
// null. Parallel or zero-length segments take the closest endpoint pairing.
void ClosestPointsBetweenSegments(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                                  Vector3* out1, Vector3* out2);

// The point of triangle a-b-c nearest to p: its projection when that falls inside,
// otherwise the nearest point of the edges a-b, b-c, c-a (the earlier on ties).
Vector3& ClosestPointOnTriangle(Vector3& out, const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// The ray from start through the point through, against the plane n·x + d = 0
// (plane = n.x, n.y, n.z, d with n of unit length). False when the ray is parallel,
// the plane lies behind the start, or start and through coincide.
bool IntersectRayPlane(const Vector3& start, const Vector3& through, const float plane[4], Vector3& out);

// Inside the prism over triangle a-b-c, edges included. A zero-area triangle holds
// no point.
bool PointInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);

// Whether segments a-b and c-d lie on one line and overlap; first and second name the
// points bounding the overlap (0 = a, 1 = b, 2 = c, 3 = d). A zero-length segment
// overlaps nothing.
bool CollinearOverlap(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, int& first, int& second);

// Tangent-space axes of a textured triangle; zero for a degenerate texture mapping.
void TangentFrame(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0, const Vector2& uv1,
                  const Vector2& uv2, Vector3& tangent, Vector3& bitangent);
Vector3& Tangent(Vector3& out, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0,
                 const Vector2& uv1, const Vector2& uv2);
Vector3& Bitangent(Vector3& out, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector2& uv0,
                   const Vector2& uv1, const Vector2& uv2);

// Real roots of a·x² + b·x + c in the numerically stable form. A double root counts
// as no solution; so does a = 0 (not a quadratic). Outputs are written only on true.
bool SolveQuadratic(float a, float b, float c, float& x1, float& x2);

// The roots of a·x³ + b·x² + c·x + d when all three are real; returns false and
// writes nothing otherwise (one real root, a = 0, or input that is not finite).
bool SolveCubic(float a, float b, float c, float d, float& x1, float& x2, float& x3);
