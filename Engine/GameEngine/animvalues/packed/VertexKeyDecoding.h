#pragma once

#include "core/codec/BitBuffer.h"
#include "core/math/Z6VertexSampleDataBase.h"

// The keys of vertex animation streams, decoded at the stream's position
// into a record already sized to the vertex count (three floats per vertex).
// The first key is coded vertex by vertex, each later key from the key
// before. False when the stream ends early or is malformed.
namespace VertexKeyDecoding {

bool FirstPositionKey(BitBuffer& bits, Z6VertexSampleDataBase& out);
bool NextPositionKey(BitBuffer& bits, const Z6VertexSampleDataBase& previous, Z6VertexSampleDataBase& out);
bool FirstNormalKey(BitBuffer& bits, Z6VertexSampleDataBase& out);
bool NextNormalKey(BitBuffer& bits, const Z6VertexSampleDataBase& previous, Z6VertexSampleDataBase& out);

} // namespace VertexKeyDecoding
