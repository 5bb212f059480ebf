#pragma once

#include <cstdint>

#include "core/codec/BitBuffer.h"

// The run-length delta coding that vertex animation keys and compressed
// vertex positions share: a key header of field sizes and a scale range, then
// runs, each with its own scale (quantised in the range, or a raw float),
// per-axis field widths and a length. Every read stays inside the stream;
// a width above 32 bits or a read past the end marks the reader bad, and from
// then on the caller stops.
class VertexKeyReader {
public:
    static constexpr uint32_t kMaxAxes = 3;
    static constexpr uint32_t kMaxFieldWidth = 32;

    struct Run {
        float mScale = 0.0f;
        uint32_t mWidths[kMaxAxes] = {};
        uint32_t mLength = 0;
    };

    // Reads at the stream's position, `axes` (1 to 3) fields per vertex.
    VertexKeyReader(BitBuffer& bits, uint32_t axes);

    // The key header: scale size (4 bits), one width size per axis (3 bits
    // each), run-length size (4 bits), then the range's min and max floats.
    bool ReadHeader();
    // One run header; false once the reader is bad.
    bool ReadRun(Run& run);
    // One field per axis of the run, each turned into a delta by the
    // symmetric rule with the run's scale.
    bool ReadDeltas(const Run& run, float* deltas);
    // One bit (the repeat flag of first position keys).
    bool ReadFlag();

    bool IsBad() const { return mbBad || mBits.IsPastEnd(); }
    BitBuffer& GetBits() { return mBits; }

private:
    uint32_t Field(uint32_t width);

    BitBuffer& mBits;
    uint32_t mAxes;
    uint32_t mScaleBits = 0;
    uint32_t mWidthBits[kMaxAxes] = {};
    uint32_t mRunBits = 0;
    float mMin = 0.0f;
    float mMax = 0.0f;
    bool mbBad = false;
};

// The first key of a vertex position stream: vertexCount positions of three
// floats, written `strideBytes` apart from `out`. Runs longer than the
// vertices left stop at the last vertex. False when the stream ends early or
// is malformed; the positions not reached are left as they were.
bool DecodeVertexKeys(float* out, int32_t vertexCount, uint32_t strideBytes, BitBuffer& bits);
