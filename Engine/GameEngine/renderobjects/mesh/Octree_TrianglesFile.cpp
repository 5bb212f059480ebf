// The octree's stored form, behind its triangle set in a mesh file.
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "meta/MetaStream.h"
#include "renderobjects/mesh/Octree_Triangles.h"

namespace {

// Stored as one character, '1' or '0'. A raw byte of 1 also reads as true, and any other byte
// reads as false.
bool SerializeBool(MetaStream& stream, bool& value)
{
    char byte = value ? '1' : '0';
    if (stream.Serialize(&byte, 1) != 1)
        return false;
    value = byte == '1' || byte == 1;
    return true;
}

template <class T>
bool SerializeValue(MetaStream& stream, T& value)
{
    // Values go to the stream as four raw bytes, so a field of another size has to fail at compile
    // time instead of shifting the fields behind it.
    static_assert(sizeof(T) == 4);
    return stream.Serialize(&value, 4) == 4;
}

// Logs the reason with the file name, marks the stream failed and returns false, so that a caller
// can refuse and leave in one statement.
bool Refuse(MetaStream& stream, const char* reason)
{
    ConsolePrintf(0, "Render", "Mesh file \"%s\": the triangle octree %s.\n", stream.GetFileName().c_str(), reason);
    stream.SetFailed();
    return false;
}

} // namespace

bool Octree_Triangles::SerializeNode(MetaStream& stream, OTNode& node, int depth)
{
    // The root comes in at depth 0, so nodes down to depth 16 pass and one at depth 17 is refused
    // before its fields are touched.
    if (depth > kMaxFileDepth)
        return Refuse(stream, "is nested too deep");
    // The corners pass through a flat array, minimum first, so one call serves both directions.
    // When writing, the box gets its own values back.
    float box[6] = {node.mBoundingBox.mMin.x, node.mBoundingBox.mMin.y, node.mBoundingBox.mMin.z,
                    node.mBoundingBox.mMax.x, node.mBoundingBox.mMax.y, node.mBoundingBox.mMax.z};
    bool ok = stream.Serialize(box, sizeof(box)) == int(sizeof(box));
    node.mBoundingBox = BoundingBox(Vector3(box[0], box[1], box[2]), Vector3(box[3], box[4], box[5]));
    // The order of this chain is the file layout. The first short field stops it, and the fields
    // after it keep their defaults.
    ok = ok && SerializeBool(stream, node.mbHasIndexBuffer) && SerializeBool(stream, node.mbHasChildren) &&
         SerializeValue(stream, node.mNumDuplicatedTrianges) &&
         SerializeValue(stream, node.mPercentageDuplicatedTriangles) && SerializeValue(stream, node.mBeginIndex) &&
         SerializeValue(stream, node.mNumPrimitives) && SerializeValue(stream, node.mIndexBufferID);
    if (!ok || stream.HasFailed())
        return Refuse(stream, "is cut short");
    if (!node.mbHasChildren)
        return true;
    // The leaf flag is not stored but follows from mbHasChildren.
    node.mbLeaf = false;
    for (auto& child : node.mChildren) {
        if (stream.IsReading()) {
            child = std::make_unique<OTNode>();
            child->mpOwner = this;
        } else if (!child) {
            // A node marked as having children must have all eight, because the reader expects
            // eight nodes whenever the flag is set.
            return Refuse(stream, "has a node without its children");
        }
        // The child has already logged its reason and failed the stream, so only the result is
        // passed up.
        if (!SerializeNode(stream, *child, depth + 1))
            return false;
    }
    return true;
}

bool Octree_Triangles::CheckRanges(const OTNode& node) const
{
    if (node.mbHasIndexBuffer) {
        const SWIndexBuffer* buffer = GetIndexBuffer(node.mIndexBufferID);
        // Worked out in 64 bits, since three times a large count from a file could overflow 32. A
        // begin of 30 with 4 triangles ends at 42, which fits a buffer of 42 indices but not one
        // of 41.
        const int64_t end = int64_t(node.mBeginIndex) + 3 * int64_t(node.mNumPrimitives);
        if (!buffer || node.mBeginIndex < 0 || node.mNumPrimitives < 0 || end > buffer->mNumIndex)
            return false;
    }
    for (const auto& child : node.mChildren)
        if (child && !CheckRanges(*child))
            return false;
    return true;
}

bool Octree_Triangles::Serialize(MetaStream& stream)
{
    const bool reading = stream.IsReading();
    if (!reading && !mpRoot)
        return Refuse(stream, "was never built");
    if (!SerializeValue(stream, mNumIndexBuffers))
        return Refuse(stream, "is cut short");
    // Checked before the count is used, as it bounds the loop over the fixed array of buffers
    // below.
    if (mNumIndexBuffers < 0 || mNumIndexBuffers > kMaxIndexBuffers)
        return Refuse(stream, "has too many index buffers");
    if (reading) {
        mpRoot = std::make_unique<OTNode>();
        mpRoot->mpOwner = this;
        for (auto& buffer : mIndexBuffers)
            buffer.reset();
    }
    // The nodes precede the buffers in the stream, so their ranges can't be checked until the
    // buffers have been read.
    if (!SerializeNode(stream, *mpRoot, 0))
        return false;
    for (int i = 0; i < mNumIndexBuffers; ++i) {
        auto& buffer = mIndexBuffers[size_t(i)];
        if (reading)
            buffer = std::make_unique<SWIndexBuffer>();
        else if (!buffer)
            return Refuse(stream, "misses an index buffer");
        if (!SerializeValue(stream, buffer->mNumIndex))
            return Refuse(stream, "is cut short");
        // Each index takes two bytes, so 3000 indices need 6000 left in the block. Testing this
        // first keeps a bad count from causing a large allocation.
        if (buffer->mNumIndex < 0 || buffer->mNumIndex > kIndexBufferCapacity ||
            (reading && int64_t(buffer->mNumIndex) * 2 > stream.GetBytesLeftInBlock()))
            return Refuse(stream, "has an index buffer larger than the file");
        if (reading)
            buffer->mData.assign(size_t(buffer->mNumIndex), 0);
        const int bytes = buffer->mNumIndex * 2;
        if (bytes > 0 && stream.Serialize(buffer->mData.data(), bytes) != bytes)
            return Refuse(stream, "is cut short");
        if (reading)
            buffer->mWritePosition = buffer->mNumIndex;
    }
    if (reading && !CheckRanges(*mpRoot))
        return Refuse(stream, "has a range outside its index buffers");
    return !stream.HasFailed();
}

MetaOpResult Octree_Triangles::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                       void* pUserData)
{
    auto* octree = static_cast<Octree_Triangles*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!octree || !stream)
        return eMetaOp_Fail;
    return octree->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}
