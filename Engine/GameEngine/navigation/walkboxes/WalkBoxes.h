#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/MetaOperations.h"
#include "navigation/walkboxes/WalkBoxesTriIndex.h"

class MetaClassDescription;
class MetaStream;
class Path;
class WalkBoxesPointGrid;
struct BoundingBox;
struct Transform;

// The walkable triangle mesh of a scene, the resource of ".wbox" files.
// Everything but the corners, the vertices, the stored triangle bits and the
// quads is derived by UpdateTopology, on every load and geometry change.
// Main thread only; path searches write bit eTriClosed into the triangles.
// The nearest-triangle lookup keeps a tree over the triangles, rebuilt after
// each topology build or moved vertex: a position changed in place goes
// through MoveVert.
class WalkBoxes {
public:
    enum TriFlags : uint32_t {
        eTriSelected = 0x1,
        eTriClosed = 0x10,
        eTriDisabled = 0x20,
        eTriDegenerate = 0x40,
        eTriNotWalkable = 0x60,
        eTriNoPicking = 0x800,
    };
    enum EdgeFlags : uint32_t {
        eEdgeHasNeighbour = 0x2,
    };
    enum VertFlags : uint32_t {
        eVertSelected = 0x1,
        eVertSplitCopy = 0x4,
    };

    // Edge k of a triangle runs from corner k to corner (k + 1) mod 3. The
    // flag word is not reflected, so files never hold it.
    struct Edge {
        uint32_t mEdgeFlags = 0;
        int32_t mV1 = -1;
        int32_t mV2 = -1;
        int32_t mEdgeDest = -1;
        int32_t mEdgeDestEdge = -1;
        int32_t mEdgeDir = -1;
        float mMaxRadius = 0.0f;

        static const char* GetMetaTypeName() { return "WalkBoxes::Edge"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Every field starts defined, so nothing indeterminate is ever written.
    struct Tri {
        Flags mFlags;
        int32_t mNormal = -1;
        int32_t mQuadBuddy = -1;
        float mMaxRadius = 0.0f;
        SArray<int32_t, 3> mVerts = {{-1, -1, -1}};
        SArray<Edge, 3> mEdgeInfo;
        SArray<int32_t, 3> mVertOffsets;
        SArray<float, 3> mVertScales;

        static const char* GetMetaTypeName() { return "WalkBoxes::Tri"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    struct Vert {
        Flags mFlags;
        Vector3 mPos;

        static const char* GetMetaTypeName() { return "WalkBoxes::Vert"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Four vertex indices q0..q3: the triangles (q0, q1, q2) and (q3, q2, q1).
    struct Quad {
        SArray<int32_t, 4> mVerts = {{-1, -1, -1, -1}};

        static const char* GetMetaTypeName() { return "WalkBoxes::Quad"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Boundary edges at one corner, for the boundary-corner step of the build.
    struct CornerEdges {
        int32_t mTri[2] = {-1, -1};
        int32_t mEdge[2] = {-1, -1};
        Vector3 mP1, mP2, mP3, mP4;
    };

    // Squared distances under which two vertices, or two unit directions, are one.
    static constexpr float kVertTolerance = 1e-12f;
    static constexpr float kNormalTolerance = 1e-6f;

    // Recomputes normals, degenerate bits (one console line each), edges,
    // neighbour links and corner offsets from the corners and positions. Does
    // nothing when a corner names no vertex (a load refuses such files first).
    void UpdateTopology();
    // Appends the triangle a, b, c (corners found or added, new ones when
    // `newVerts`), rebuilds the topology and returns the triangle's index.
    int AddTri(const Vector3& a, const Vector3& b, const Vector3& c, bool newVerts);
    // The lowest vertex within kVertTolerance of p unless `add`; otherwise, or
    // when there is none, a new vertex at p.
    int FindOrAddVert(const Vector3& p, bool add);
    // The lowest entry of mNormals within kNormalTolerance of n, else n appended.
    int FindOrAddNormal(const Vector3& n);
    // The two boundary edges at the first (or second) corner of edge e of
    // triangle t and the four points of their lines pulled in by r; false
    // when the edge has no neighbour or the corner has fewer than two.
    bool GetCornerEdgesAtFirstVert(int t, int e, float r, CornerEdges& out);
    bool GetCornerEdgesAtSecondVert(int t, int e, float r, CornerEdges& out);

    // Corner k of triangle t moved in by an agent radius r (r = 0: the stored corner).
    Vector3 GetCornerPos(int t, int k, float r) const;
    // Vertex v at p, without a topology build (normals, edges and corner
    // offsets stay those of the old position); the lookups see the move.
    void MoveVert(int v, const Vector3& p);
    // Whether every triangle corner and every quad corner names a vertex.
    bool HasValidCorners() const;

    // ---- queries: they change nothing visible, scan every triangle (but
    // FindNearestTri) and allocate nothing (but FindNearestTri's tree) ----

    // The point of triangle t (pulled in by r) nearest p. Without an output:
    // whether p's projection onto the plane lies inside. Project-only: writes
    // the projection and answers inside. Otherwise writes the projection when
    // inside, else the nearest point of the pulled-in edges, and answers true.
    // False, writing nothing, for a degenerate triangle.
    bool ClosestPointOnTri(int t, const Vector3& p, float r, Vector3* out, bool projectOnly) const;
    // Inside the stored edges of t, edges included; no radius, no tolerance.
    bool IsPointInTri(int t, const Vector3& p) const;
    // The triangle whose plane is nearest p among those p projects into (the
    // lowest index on ties); disabled ones count, degenerate ones never; -1
    // for none. Through the tree, built on the first call after a change.
    int FindNearestTri(const Vector3& p) const;
    // The same answer as a scan of every triangle: no index.
    int ScanNearestTri(const Vector3& p) const;
    // p moved onto the walk boxes kept r from their edges: true with the point
    // straight above or below p on the first triangle it lies over; otherwise
    // false with a point on a pulled-in edge (p itself when nothing qualifies).
    // With a height window h (not -1) a downward ray from h above p through
    // planes within h of p's height, radius and include flag unused. False
    // without triangles, writing nothing.
    bool SnapToWalkBoxes(const Vector3& p, float r, Vector3* out, bool includeDisabled, float h) const;
    // The ray's line against the triangles in index order: true with the
    // first triangle it meets; otherwise false with the nearest point of the
    // triangle nearest the line, (0, 0, 0) when none counts. Disabled and
    // degenerate triangles are skipped unless included, triangle 0 as well.
    // False without triangles, writing nothing.
    bool IntersectRay(const Vector3& origin, const Vector3& dir, float r, Vector3* out, bool includeDisabled,
                      float h) const;

    // ---- path search: writes the closed bits, so searches on one object never overlap ----

    // Where a path from `from` toward `to` crosses edge k of triangle t: the
    // point of the edge, pulled in by r at both ends along itself, nearest
    // the segment from-to.
    Vector3 GetEdgeCrossing(int t, int k, float r, const Vector3& from, const Vector3& to) const;
    // An A* over the triangles from start to dest for an agent of radius r,
    // into `path` (cleared first). A start or destination beside the walk
    // boxes is snapped onto them. When dest cannot be reached and a fallback
    // is allowed, one more search runs toward the point nearest dest of the
    // triangle whose crossing came nearest it. False, with no segments, when
    // no path was found; a start or destination that is not finite finds none.
    // The triangles left on the way keep eTriClosed until the next search,
    // which clears those bits only (all of them after a topology build).
    // After the first searches only the path's segments are allocated.
    bool FindPath(const Vector3& start, const Vector3& dest, float r, Path& path, bool allowFallback);
    // The crossings the last search (or its fallback) made: its work.
    static size_t GetLastSearchCrossings();

    // ---- enabling: bits only, which survive rebuilds ----

    void EnableAll();
    // Every triangle touching the box (in the agent's frame, placed by the
    // agent's world transform) is enabled or disabled; the others keep their bit.
    void SetAreaAroundAgentEnabled(const BoundingBox& box, const Transform& agent, bool enable);

    // ---- editing, for tools: only TranslateSelectedVerts rebuilds the
    // topology; after the other edits the caller runs UpdateTopology ----

    // With clearOthers every selection bit goes first; a negative index selects nothing.
    void SelectVert(int v, bool clearOthers);
    // A quad's triangle selects its buddy and the buddy's vertices too.
    void SelectTri(int t, bool clearOthers);
    void SelectTrisOfSelectedVerts();
    Set<int> GetSelectedTris() const;
    Set<int> GetSelectedVerts() const;
    Set<int> GetVertsOfSelectedTris() const;
    Set<int> GetTrisUsingVert(int v) const;
    // Picks along a ray (origin, direction); `distance` gets the best distance.
    int PickTri(const Vector3& origin, const Vector3& dir, float& distance) const;
    int PickVert(const Vector3& origin, const Vector3& dir, float& distance) const;
    // triangle * 256 + edge, or -1; a quad's inner diagonal is never picked.
    int PickEdge(const Vector3& origin, const Vector3& dir, float& distance) const;
    Set<int> PickEdgeVerts(const Vector3& origin, const Vector3& dir, float& distance) const;
    void TranslateSelectedVerts(const Vector3& offset);
    // Adjusts the offset a drag of the selected vertices may take: snapped
    // onto a near vertex or edge, and (0, 0, 0) when a triangle would turn over.
    void DragSelectedVerts(Vector3& offset, bool snap) const;
    void SplitSelectedVerts();
    void MergeCloseVerts();
    void RemoveUnusedVerts();
    void RemoveTri(int t);

    static const char* GetMetaTypeName() { return "WalkBoxes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // Member-wise, then the quads become triangles and the topology is rebuilt
    // (also when writing: the file keeps the quads, the object does not).
    // Fails, with one line naming the file, on a stream that fails, a corner
    // that names no vertex or a position that is not finite; a failed read
    // keeps nothing.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);

    String mName;
    DCArray<Tri> mTris;
    DCArray<Vert> mVerts;
    DCArray<Vector3> mNormals;
    DCArray<Quad> mQuads;

private:
    class TopologyBuild;
    friend class TopologyBuild;

    // The quads as triangle pairs appended after the stored triangles (no
    // rebuild), then an empty quad list; the number of triangles added.
    int ConvertQuads();
    int AppendTri(const Vector3& a, const Vector3& b, const Vector3& c, bool newVerts, WalkBoxesPointGrid& verts);
    // The build itself, false (and nothing done) when a corner names no
    // vertex; the degenerate lines are printed by the caller.
    bool BuildTopology();
    bool GetCornerEdges(int t, int e, float r, bool second, CornerEdges& out);
    // The degenerate triangles, in index order, and the console lines of one
    // build over the first `count` triangles.
    std::vector<int32_t> DegenerateTris() const;
    static void ReportDegenerate(const std::vector<int32_t>& degenerate, int count);
    // FindPath; a fallback search names the triangle its target was taken from.
    bool SearchPath(const Vector3& start, const Vector3& dest, float r, Path& path, bool allowFallback,
                    int fallbackTri);
    // The eTriClosed bits of the last search off again.
    void ClearClosedBits();

    mutable WalkBoxesTriIndex mTriIndex;
    // The triangles whose eTriClosed bit the last search set; every bit is
    // cleared instead when the triangles may have been rebuilt or reordered.
    std::vector<int32_t> mClosedTris;
    bool mbClosedBitsKnown = false;
};
