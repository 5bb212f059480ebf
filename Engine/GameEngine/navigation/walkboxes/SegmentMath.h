#pragma once

#include "core/math/Vector3.h"

// Closest points between segments, with the clamping the walk-box queries
// rely on.
namespace segment_math {

// The point of the segment a-b nearest p; a for a segment of no length.
Vector3 NearestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);

// The point of segment a0-a1 closest to segment b0-b1 and, when asked for,
// the point of b0-b1 closest to it. A parameter clamped on one segment moves
// the point on the other to the point nearest it; parallel segments take the
// point of A nearest b0.
void ClosestPointsOfSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1, Vector3& onA,
                             Vector3* onB);

// Divided by its length when that is at least 1e-20; shorter vectors stay as they are.
Vector3 Normalized(const Vector3& v);

} // namespace segment_math
