#include "navigation/paths/PathSegment.h"

Vector3 PathSegment::GetPointAtDistance(float distance) const
{
    float t = mLength != 0.0f ? distance / mLength : 0.0f;
    // Written so that a NaN also lands on the start.
    if (!(t > 0.0f))
        t = 0.0f;
    if (!(t < 1.0f))
        t = 1.0f;
    return mStart + (mEnd - mStart) * t;
}
