#pragma once

#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"

class WalkBoxes;

// A bounding-volume tree over the walk boxes' triangles for the nearest-
// triangle lookup (WalkBoxes::FindNearestTri), so that a search places its
// start and destination by visiting the triangles near them, not every one.
//
// Each triangle is boxed by where a point's projection onto its plane can
// be taken as inside it (its edges moved out by the side tolerance), padded
// for float rounding: the projection's distance, the lookup's key, is then
// never below the point's distance to the box, so a subtree whose box lies
// farther than the best key so far is passed over without changing the
// answer. Triangles whose accepted region is not bounded (a plane that has
// gone stale beside moved vertices) are kept apart and tried every time.
//
// Built from the positions, normals and bits of the last topology build, on
// the first lookup after WalkBoxes invalidates it (a rebuild, a moved
// vertex) or after the arrays changed size. Main thread, like the walk boxes.
class WalkBoxesTriIndex {
public:
    void Invalidate() { mbBuilt = false; }
    // FindNearestTri's answer: among the triangles p projects into, the one
    // whose plane is nearest p, the lowest index on ties; -1 for none. False
    // when the tree cannot answer exactly (a point too far out for its
    // padding, a distance that is not a number): the caller scans instead.
    bool FindNearest(const WalkBoxes& boxes, const Vector3& p, int& found);

private:
    struct Box {
        float mMin[3];
        float mMax[3];
    };
    // A leaf holds mCount > 0 triangles of mOrder from mFirst; an inner node
    // has its two children at mFirst and mFirst + 1.
    // mSlope bounds its triangles' normals: horizontal over vertical length
    // (infinite for a wall). A point's projection onto them moves sideways
    // at most that times the height it crosses, which rules out a subtree
    // for a point beside it, however far every plane there lies.
    struct Node {
        Box mBox;
        float mSlope = 0.0f;
        int32_t mFirst = 0;
        int32_t mCount = 0;
    };

    bool IsCurrent(const WalkBoxes& boxes) const;
    void Build(const WalkBoxes& boxes);
    // Node `node` over mOrder[first, first + count), split at the median
    // of the longest axis until a leaf holds few enough.
    void Split(int32_t node, int32_t first, int32_t count, const std::vector<Box>& triBoxes,
               const std::vector<float>& slopes);
    // A lower bound of every key under the node for p; infinite when p's
    // projection can reach none of its triangles.
    static double LowerBound(const Node& node, const Vector3& p);

    bool mbBuilt = false;
    int mTriCount = -1;
    int mVertCount = -1;
    int mNormalCount = -1;
    std::vector<Node> mNodes;
    std::vector<int32_t> mOrder;
    std::vector<int32_t> mUnbounded;
};
