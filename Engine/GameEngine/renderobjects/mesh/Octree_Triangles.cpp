/*
 * Sorts a triangle list into a tree of boxes and answers, for a camera, which index ranges to
 * draw. SetSource must come before Build, which reads the caller's arrays in place and splits the
 * root recursively through Subdivide. Nodes below the root copy their triangles into shared index
 * buffers, parents as well as children, so that Query can take a node fully in view as one range.
 * The nodes' own triangle lists are working storage for the split.
 */
#include "renderobjects/mesh/Octree_Triangles.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "scene/cameras/Camera.h"

namespace {

// Levels the builder makes below the root: the minimum size stops a sound
// mesh after two or three.
constexpr int kMaxBuildDepth = 4;
// A node of this many triangles has more indices than a buffer holds.
constexpr int32_t kMaxTrianglesPerNode = 21846;

// Child i spans the centre and one corner: bit 4 takes the low half in x,
// bit 2 in y, bit 1 in z (clear: the high half).
BoundingBox OctantBox(const BoundingBox& box, int i)
{
    // For a box from 0 to 8 on each axis, child 5 (bits 4 and 1) spans x 0 to 4, y 4 to 8 and z 0
    // to 4.
    Vector3 centre;
    box.GetCenter(centre);
    BoundingBox child;
    child.mMin.x = (i & 4) ? box.mMin.x : centre.x;
    child.mMax.x = (i & 4) ? centre.x : box.mMax.x;
    child.mMin.y = (i & 2) ? box.mMin.y : centre.y;
    child.mMax.y = (i & 2) ? centre.y : box.mMax.y;
    child.mMin.z = (i & 1) ? box.mMin.z : centre.z;
    child.mMax.z = (i & 1) ? centre.z : box.mMax.z;
    return child;
}

} // namespace

int Octree_Triangles::OTNode::CountNodes() const
{
    int count = 1;
    for (const auto& child : mChildren)
        if (child)
            count += child->CountNodes();
    return count;
}

bool Octree_Triangles::OTNode::StoreIndices()
{
    mNumPrimitives = GetTriangleCount();
    int32_t begin = 0;
    const int id = mpOwner ? mpOwner->AllocIndices(int32_t(mTriangles.size()), begin) : -1;
    if (id < 0)
        return false;
    mIndexBufferID = id;
    mBeginIndex = begin;
    std::copy(mTriangles.begin(), mTriangles.end(), mpOwner->mIndexBuffers[size_t(id)]->mData.begin() + begin);
    return true;
}

Octree_Triangles::Octree_Triangles() = default;
Octree_Triangles::~Octree_Triangles() = default;

void Octree_Triangles::SetSource(const uint16_t* indices, int32_t firstIndex, int32_t indexCount,
                                 const Vector3* positions, int32_t vertexCount)
{
    // Pointers are kept, not copies, so both arrays must stay valid until Build returns. Negative
    // counts become 0, which leaves Build nothing to sort.
    mpSourceIndices = indices;
    mSourceFirst = std::max(firstIndex, 0);
    mSourceCount = std::max(indexCount, 0);
    mpSourcePositions = positions;
    mSourceVertexCount = std::max(vertexCount, 0);
}

int Octree_Triangles::AllocIndices(int32_t count, int32_t& begin)
{
    // First fit: a range stays whole within one buffer, and a small one can still fill the end of
    // an earlier buffer. On failure begin is left as it was.
    for (int i = 0; i < kMaxIndexBuffers; ++i) {
        SWIndexBuffer* buffer = mIndexBuffers[size_t(i)].get();
        if (!buffer || buffer->mNumIndex + count > kMaxIndicesPerBuffer)
            continue;
        // Storage is made on first use, which is also how Build tells used buffers from spare
        // ones.
        if (buffer->mData.empty()) {
            try {
                buffer->mData.assign(size_t(kIndexBufferCapacity), 0);
            } catch (const std::bad_alloc&) {
                return -1;
            }
        }
        begin = buffer->mNumIndex;
        buffer->mNumIndex += count;
        buffer->mWritePosition = buffer->mNumIndex;
        return i;
    }
    return -1;
}

bool Octree_Triangles::Build()
{
    mpRoot.reset(new (std::nothrow) OTNode);
    if (!mpRoot)
        return false;
    mpRoot->mpOwner = this;
    for (auto& buffer : mIndexBuffers)
        buffer = std::make_unique<SWIndexBuffer>();

    // The bounds start inverted so that the first point sets both corners. If no triangle is
    // accepted they stay inverted, but Subdivide then returns at once on the empty root.
    BoundingBox bounds(Vector3(1e10f, 1e10f, 1e10f), Vector3(-1e10f, -1e10f, -1e10f));
    const int32_t triangles = mpSourceIndices && mpSourcePositions ? mSourceCount / 3 : 0;
    for (int32_t t = 0; t < triangles; ++t) {
        const uint16_t* tri = mpSourceIndices + mSourceFirst + 3 * t;
        if (tri[0] >= mSourceVertexCount || tri[1] >= mSourceVertexCount || tri[2] >= mSourceVertexCount)
            continue;
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = mpSourcePositions[tri[k]];
            bounds.mMin =
                Vector3(std::min(bounds.mMin.x, p.x), std::min(bounds.mMin.y, p.y), std::min(bounds.mMin.z, p.z));
            bounds.mMax =
                Vector3(std::max(bounds.mMax.x, p.x), std::max(bounds.mMax.y, p.y), std::max(bounds.mMax.z, p.z));
            mpRoot->mTriangles.push_back(tri[k]);
        }
    }
    const float largest =
        std::max({bounds.mMax.x - bounds.mMin.x, bounds.mMax.y - bounds.mMin.y, bounds.mMax.z - bounds.mMin.z});
    // An eighth of the longest side. For a side of 8 the limit is 1; Subdivide compares it with
    // half a child's side, which is 2 at the root, 1 one level down and 0.5 at the second, where
    // splitting stops.
    const float minimumSize = largest * 0.5f * 0.25f;
    mpRoot->mBoundingBox = bounds;
    mSubdivideDepth = 0;
    Subdivide(*mpRoot, minimumSize, false);

    // Spare buffers are reset in place rather than closed up, because nodes refer to their buffer
    // by slot number.
    mNumIndexBuffers = 0;
    for (auto& buffer : mIndexBuffers) {
        if (buffer && !buffer->mData.empty())
            ++mNumIndexBuffers;
        else
            buffer.reset();
    }
    return true;
}

bool Octree_Triangles::Subdivide(OTNode& node, float minimumSize, bool store)
{
    if (node.mTriangles.empty()) {
        node.mbLeaf = true;
        node.mbHasIndexBuffer = false;
        node.mbHasChildren = false;
        return false;
    }
    if (store) {
        if (node.GetTriangleCount() >= kMaxTrianglesPerNode)
            return false;
        // A node whose range found no room is skipped by queries like one
        // that was too large.
        node.mbHasIndexBuffer = node.StoreIndices();
    } else {
        node.mbHasIndexBuffer = false;
    }
    Vector3 half;
    OctantBox(node.mBoundingBox, 0).GetHalfExtents(half);
    // A source without extent (every vertex at one point) has a minimum size
    // of 0 and would split for ever.
    if ((minimumSize > half.x && minimumSize > half.y && minimumSize > half.z) || !(minimumSize > 0.0f) ||
        mSubdivideDepth >= kMaxBuildDepth) {
        node.mbHasChildren = false;
        node.mTriangles.clear();
        node.mTriangles.shrink_to_fit();
        return false;
    }
    int32_t childTriangles = 0;
    for (int i = 0; i < 8; ++i) {
        auto child = std::unique_ptr<OTNode>(new (std::nothrow) OTNode);
        if (!child)
            return false;
        child->mpOwner = this;
        child->mBoundingBox = OctantBox(node.mBoundingBox, i);
        for (size_t t = 0; t + 2 < node.mTriangles.size(); t += 3) {
            // A triangle goes to each octant it touches, so one that crosses a centre plane is
            // held more than once.
            const uint16_t* tri = &node.mTriangles[t];
            if (child->mBoundingBox.IntersectsTriangle(mpSourcePositions[tri[0]], mpSourcePositions[tri[1]],
                                                       mpSourcePositions[tri[2]]))
                child->mTriangles.insert(child->mTriangles.end(), tri, tri + 3);
        }
        childTriangles += child->GetTriangleCount();
        node.mChildren[size_t(i)] = std::move(child);
    }
    // With 10 triangles here and 14 over the children, 4 are surplus and the percentage is 40.
    const int32_t own = node.GetTriangleCount();
    node.mNumDuplicatedTrianges = childTriangles - own;
    // Percent of the node's triangles that were counted twice or more.
    node.mPercentageDuplicatedTriangles = own > 0 ? 100.0f * float(node.mNumDuplicatedTrianges) / float(own) : 0.0f;
    ++mSubdivideDepth;
    for (auto& child : node.mChildren)
        Subdivide(*child, minimumSize, true);
    --mSubdivideDepth;
    node.mbHasChildren = true;
    // The list was needed until all eight children were filled; they have their own copies now.
    node.mTriangles.clear();
    node.mTriangles.shrink_to_fit();
    node.mbLeaf = false;
    return true;
}

void Octree_Triangles::Query(Camera& camera, std::vector<DrawRange>& ranges, std::vector<BoundingBox>& boxes,
                             int& culledNodes, int& culledTriangles, const Transform& place, const Vector3& scale) const
{
    // A scale very close to one is taken as exactly one: 1.001 on a single axis gives about
    // 0.000001 and still counts as scaled.
    const Vector3 off = scale - Vector3(1.0f, 1.0f, 1.0f);
    const bool scaled = off.x * off.x + off.y * off.y + off.z * off.z >= 0.00000001f;
    // The box tests in Collect depend on this frustum, so it is set before the walk. The two lists
    // start afresh, while the culled counters are added to and are the caller's to zero.
    camera.SetLocalFrustum(place);
    ranges.clear();
    boxes.clear();
    if (mpRoot)
        Collect(*mpRoot, true, camera, scaled ? scale : Vector3(1.0f, 1.0f, 1.0f), ranges, boxes, culledNodes,
                culledTriangles);
}

void Octree_Triangles::Collect(const OTNode& node, bool root, Camera& camera, const Vector3& scale,
                               std::vector<DrawRange>& ranges, std::vector<BoundingBox>& boxes, int& culledNodes,
                               int& culledTriangles) const
{
    // The root is built without a stored range and must pass here; another node without one is
    // skipped together with its subtree.
    if (!root && !node.mbHasIndexBuffer)
        return;
    const DrawRange range{root ? nullptr : GetIndexBuffer(node.mIndexBufferID), node.mBeginIndex, node.mNumPrimitives};
    if (node.mbHasChildren) {
        // The node's range already covers what lies below it, so the walk ends here. Ranges and
        // boxes are pushed in pairs and share their positions.
        if (camera.IsLocalBoxInside(node.mBoundingBox, scale)) {
            ranges.push_back(range);
            boxes.push_back(node.mBoundingBox);
        } else if (camera.IsLocalBoxVisible(node.mBoundingBox, scale)) {
            for (const auto& child : node.mChildren)
                if (child)
                    Collect(*child, false, camera, scale, ranges, boxes, culledNodes, culledTriangles);
        } else if (!root) {
            // Nodes are counted through the whole subtree, but triangles just once, since this
            // node's count already includes those of its descendants.
            culledNodes += node.CountNodes();
            culledTriangles += node.mNumPrimitives;
        }
        return;
    }
    // There is nothing finer to descend to, so a partly visible node is taken whole.
    if (camera.IsLocalBoxVisible(node.mBoundingBox, scale)) {
        ranges.push_back(range);
        boxes.push_back(node.mBoundingBox);
    } else if (!root) {
        culledNodes += 1;
        culledTriangles += node.mNumPrimitives;
    }
}
