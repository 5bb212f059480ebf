#pragma once

#include "core/list/ListNode.h"
#include "core/math/Vector3.h"

// A piece of a path, walked by distance from its start. The pieces of one
// path are chained through the list links.
class PathBase : public ListNode<PathBase, 0> {
public:
    virtual ~PathBase() = default;
    virtual void GetStart(Vector3& out) const = 0;
    virtual void GetEnd(Vector3& out) const = 0;
    virtual float GetLength() const = 0;
    // The point at that distance from the start, held to the piece.
    virtual Vector3 GetPointAtDistance(float distance) const = 0;
};

// A straight piece.
class PathSegment : public PathBase {
public:
    PathSegment() = default;
    PathSegment(const Vector3& start, const Vector3& end) { Set(start, end); }

    // Both ends and the length that goes with them.
    void Set(const Vector3& start, const Vector3& end)
    {
        mStart = start;
        mEnd = end;
        mLength = (end - start).Length();
    }

    void GetStart(Vector3& out) const override { out = mStart; }
    void GetEnd(Vector3& out) const override { out = mEnd; }
    float GetLength() const override { return mLength; }
    // Below the start gives the start, past the end the end; a segment of
    // no length gives its start.
    Vector3 GetPointAtDistance(float distance) const override;

    float mLength = 0.0f;
    Vector3 mStart;
    Vector3 mEnd;
};
