#pragma once

#include <cstdint>

class BitBuffer;

// Decodes a run-length delta-coded stream of three floats per vertex from the
// reader's position. The stream starts with its header: 4 bits (the size of
// a quantised scale field), three 3-bit sizes of the x, y and z width fields,
// 4 bits (the size of the run-length field), then the minimum and maximum of
// the scale range as two raw floats. Runs follow until every vertex is
// written: a bit choosing a quantised scale (DequantizeBits over the range)
// or a raw float one, the three widths, the run length; then per vertex a
// bit that repeats the running value, or three symmetric deltas (scale, the
// run's widths) added to it. The running value starts at 0.
//
// Writes `vertexCount` vertices of three floats, `outStride` bytes apart
// (unaligned is fine); a run longer than the vertices left stops at the last
// one. False when the stream ends early or a width exceeds 32 bits; what was
// written so far stays, the vertices not reached are left as they were.
bool DecodeVertexKeys(void* out, uint32_t vertexCount, uint32_t outStride, BitBuffer& bits);
