/*
 * Measures and samples a path by walking its segments from head to tail.
 */
#include "navigation/paths/Path.h"

void Path::Clear()
{
    mPathTris.clear();
    mSegments.DeleteAll();
}

float Path::GetLength() const
{
    float length = 0.0f;
    for (PathBase* piece = mSegments.GetHead(); piece; piece = LinkedList<PathBase, 0>::Next(piece))
        length += piece->GetLength();
    return length;
}

Vector3 Path::PointAtDistance(float distance) const
{
    PathBase* piece = mSegments.GetHead();
    if (!piece)
        return Vector3(0.0f, 0.0f, 0.0f);
    for (; piece; piece = LinkedList<PathBase, 0>::Next(piece)) {
        const float length = piece->GetLength();
        // "Not smaller": a distance that is not a number stops at the start.
        if (!(length < distance))
            return piece->GetPointAtDistance(distance);
        // With segments of 3 and 4, a distance of 5 asks the second one for 2.
        distance -= length;
    }
    Vector3 end;
    mSegments.GetTail()->GetEnd(end);
    return end;
}

// Compares stored points only, so Clear does not change the answer.
bool Path::DoesPathReachDestination() const
{
    return (mRequestedDest - mPathEnd).Length() < kReachTolerance;
}
