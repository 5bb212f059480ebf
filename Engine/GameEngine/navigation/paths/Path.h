#pragma once

#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/math/Vector3.h"
#include "navigation/paths/PathSegment.h"
#include "resource/Handle.h"

class WalkBoxes;

// The result of one search over walk boxes (WalkBoxes::FindPath): straight
// segments in walking order from mPathStart to mPathEnd, and the triangles
// the path passes through. Its creator owns it and binds it to the walk
// boxes before the search. Main thread only.
class Path {
public:
    Path() = default;
    // Deletes every segment.
    ~Path() { mSegments.DeleteAll(); }
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // The name the path mover's reflected "mpPath" is described by.
    static const char* GetMetaTypeName() { return "Path"; }

    // Empties the segments and the triangle set; the four points stay.
    void Clear();
    // The sum of the segments' lengths; 0 for an empty path.
    float GetLength() const;
    // The point that far along the path: a distance below 0 gives the start,
    // one past the end the end; an empty path gives (0, 0, 0).
    Vector3 PointAtDistance(float distance) const;
    // Whether the path ends within 0.01 of the destination asked for (a
    // destination beside the walk boxes that had to be moved further does not).
    bool DoesPathReachDestination() const;

    static constexpr float kReachTolerance = 0.01f;

    Handle<WalkBoxes> mhWalkBoxes;
    LinkedList<PathBase, 0> mSegments;
    Set<int> mPathTris;
    Vector3 mRequestedStart;
    Vector3 mRequestedDest;
    Vector3 mPathStart;
    Vector3 mPathEnd;
};
