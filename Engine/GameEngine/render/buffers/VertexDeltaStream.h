#pragma once

#include <cstdint>
#include <vector>

class MetaStream;

// The delta-coded bit streams of compressed texture coordinates, blend
// weights and normals: a header of field widths, a range of run scales and
// the first vertex's two values, then a bit stream of runs. Each run holds
// its scale (quantised over the range, or a raw float), the widths of its x
// and y delta fields and its length; each entry adds a pair of symmetric
// deltas to the running pair.
struct VertexDeltaStream {
    uint8_t mRangeBits = 0;
    uint8_t mXWidthBits = 0;
    uint8_t mYWidthBits = 0;
    uint8_t mRunBits = 0;
    float mRangeMin = 0.0f;
    float mRangeMax = 0.0f;
    float mFirst[2] = {0.0f, 0.0f};
    std::vector<uint8_t> mBits;

    // False, with the stream marked failed, when the block is short or its
    // byte count passes the bytes left.
    bool Read(MetaStream& stream);
    // At most the vertices these bits can describe: the first, then as many
    // runs as the bits hold headers for, each of the longest length; and one
    // bit per entry at least when `bitPerEntry` (weights and normals).
    uint64_t MaxVertices(bool bitPerEntry) const;
};

// Each decoder writes `count` vertices, `stride` bytes apart (unaligned is
// fine), and is false when the bits end early, a width passes 32 bits or a
// run goes past the last vertex.

// Two floats per vertex: (u, v) grows by each entry's deltas.
bool DecodeTexCoordStream(const VertexDeltaStream& stream, uint32_t count, uint8_t* out, uint32_t stride);
// Three floats per vertex (w0, w1, 1 - w0 - w1); an entry whose first bit is
// set repeats the previous weights.
bool DecodeWeightStream(const VertexDeltaStream& stream, uint32_t count, uint8_t* out, uint32_t stride);
// Three floats per vertex, the unit vector of two angles (a, b):
// (cos a sin b, sin a sin b, cos b). An entry's first bit chooses the base
// its deltas are added to: the previous vertex's angles, or the vertex's own
// reference angles (`reference`, two floats per vertex, `referenceCount`
// vertices; (0, 0) beyond them).
bool DecodeNormalStream(const VertexDeltaStream& stream, uint32_t count, const float* reference,
                        uint32_t referenceCount, uint8_t* out, uint32_t stride);

// Two symmetric deltas: each -range + 2 range x field / (2^width - 1), 0 for
// a width of 0.
void DequantizePoint2(const uint32_t fields[2], const uint32_t widths[2], float range, float out[2]);
