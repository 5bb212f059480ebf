#pragma once

#include <cstdint>
#include <vector>

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "render/buffers/VertexBitBlock.h"
#include "render/buffers/Z6VertexBuffer.h"

class AnimatedVertexOwner;
class MetaStream;

// The names the mesh resource's layout uses for the compressed vertex forms,
// each the buffer reader it stands for.
namespace VertexSampleCodec {

// A u32 byte count and that many bytes of bit stream.
inline bool SerializeBitBlock(MetaStream& stream, std::vector<uint8_t>& bytes)
{
    return VertexBitBlock::Read(stream, bytes);
}

inline bool SerializePositions(Z6VertexBuffer& buffer, MetaStream& stream, AnimatedVertexOwner* mesh,
                               std::vector<Vector3>& positions)
{
    return buffer.SerializePositionData(stream, mesh, positions);
}

inline bool SerializeNormals(Z6VertexBuffer& buffer, MetaStream& stream, AnimatedVertexOwner* mesh,
                             const std::vector<Vector2>& referenceAngles, std::vector<Vector3>* normals)
{
    return buffer.SerializeNormalData(stream, mesh, referenceAngles, normals);
}

// The streams with a range of run scales: blend weights for a buffer tagged
// as weights (4), texture coordinates otherwise.
inline bool SerializeWithBounds(Z6VertexBuffer& buffer, MetaStream& stream)
{
    constexpr int32_t kWeightsTag = 4;
    return buffer.mType == kWeightsTag ? buffer.SerializeWeightData(stream)
                                       : buffer.SerializeTexCoordData(stream, 0, nullptr);
}

} // namespace VertexSampleCodec
