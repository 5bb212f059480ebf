#pragma once

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/MetaOperations.h"

class MetaClassDescription;
class MetaStream;
class WalkBoxesPointGrid;

// The walkable triangle mesh of a scene, the resource of ".wbox" files.
// Everything but the corners, the vertices, the stored triangle bits and the
// quads is derived by UpdateTopology, on every load and geometry change.
// Main thread only; path searches write bit eTriClosed into the triangles.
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
    // Whether every triangle corner and every quad corner names a vertex.
    bool HasValidCorners() const;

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
};
