#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/BoundingBox.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"

class Camera;
class MetaClassDescription;
class MetaStream;

// The triangles of one triangle set sorted into an octree of boxes, each node
// below the root keeping its whole triangle range in a shared software index
// buffer, so that a camera can collect only the ranges it sees.
class Octree_Triangles {
public:
    static constexpr int kMaxIndexBuffers = 10;
    // Indices a software index buffer holds, and the most one node may place.
    static constexpr int32_t kIndexBufferCapacity = 65535;
    static constexpr int32_t kMaxIndicesPerBuffer = 65534;
    // Nodes a file may nest below the root: a built tree has at most a few
    // levels, so deeper files are refused before they exhaust the stack.
    static constexpr int kMaxFileDepth = 16;

    struct SWIndexBuffer {
        std::vector<uint16_t> mData;
        int32_t mWritePosition = 0; // while building
        int32_t mNumIndex = 0;
    };

    class OTNode {
    public:
        BoundingBox mBoundingBox;
        bool mbHasIndexBuffer = false;
        bool mbHasChildren = false;
        int32_t mNumDuplicatedTrianges = 0;
        float mPercentageDuplicatedTriangles = 0.0f;
        int32_t mBeginIndex = 0;
        int32_t mNumPrimitives = 0;
        int32_t mIndexBufferID = 0;

        // Three indices per triangle while building.
        std::vector<uint16_t> mTriangles;
        Octree_Triangles* mpOwner = nullptr;
        std::array<std::unique_ptr<OTNode>, 8> mChildren;
        bool mbLeaf = true;

        int32_t GetTriangleCount() const { return int32_t(mTriangles.size() / 3); }
        // The node and every node below it.
        int CountNodes() const;
        // Places the node's triangles in a software index buffer; false when
        // they do not fit in one or every buffer is full.
        bool StoreIndices();
    };

    // One range a query returns: the buffer (null for the root), its first
    // index and the triangle count.
    struct DrawRange {
        const SWIndexBuffer* mpIndexBuffer = nullptr;
        int32_t mBeginIndex = 0;
        int32_t mNumPrimitives = 0;
    };

    Octree_Triangles();
    ~Octree_Triangles();
    Octree_Triangles(const Octree_Triangles&) = delete;
    Octree_Triangles& operator=(const Octree_Triangles&) = delete;

    // The range to build from: `indexCount` 16-bit indices from `firstIndex`
    // on, over `positions` (vertexCount of them). Indices at or past the
    // vertex count are left out with their triangle.
    void SetSource(const uint16_t* indices, int32_t firstIndex, int32_t indexCount, const Vector3* positions,
                   int32_t vertexCount);
    // False only when the root cannot be made.
    bool Build();
    // The ranges `camera` sees of an object placed by `place` at `scale`;
    // culled nodes and triangles are added to the counters.
    void Query(Camera& camera, std::vector<DrawRange>& ranges, std::vector<BoundingBox>& boxes, int& culledNodes,
               int& culledTriangles, const Transform& place, const Vector3& scale) const;

    const OTNode* GetRoot() const { return mpRoot.get(); }
    const SWIndexBuffer* GetIndexBuffer(int i) const
    {
        return i >= 0 && i < mNumIndexBuffers ? mIndexBuffers[size_t(i)].get() : nullptr;
    }

    // The stored form: the buffer count, the nodes depth first, the buffers.
    // Reading checks counts, nesting, buffer ids and ranges; false with the
    // stream failed on bad data.
    bool Serialize(MetaStream& stream);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "Octree_Triangles"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mNumIndexBuffers = 0;

private:
    friend class OTNode;
    bool Subdivide(OTNode& node, float minimumSize, bool store);
    // Reserves `count` indices in the first buffer with room; its id and the
    // first index, or -1.
    int AllocIndices(int32_t count, int32_t& begin);
    void Collect(const OTNode& node, bool root, Camera& camera, const Vector3& scale, std::vector<DrawRange>& ranges,
                 std::vector<BoundingBox>& boxes, int& culledNodes, int& culledTriangles) const;
    bool SerializeNode(MetaStream& stream, OTNode& node, int depth);
    bool CheckRanges(const OTNode& node) const;

    int mSubdivideDepth = 0;
    const uint16_t* mpSourceIndices = nullptr;
    int32_t mSourceFirst = 0;
    int32_t mSourceCount = 0;
    const Vector3* mpSourcePositions = nullptr;
    int32_t mSourceVertexCount = 0;

    std::unique_ptr<OTNode> mpRoot;
    std::array<std::unique_ptr<SWIndexBuffer>, kMaxIndexBuffers> mIndexBuffers;
};
