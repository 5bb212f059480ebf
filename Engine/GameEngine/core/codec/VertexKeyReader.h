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

    // A whole key: the header, then runs until `count` vertices are visited;
    // visit(i, run) decodes vertex i and answers false to stop. Runs longer
    // than the vertices left stop at the last one, so a stream whose runs
    // overshoot still decodes and nothing past the count is visited.
    template <class Visit>
    bool ForEachVertex(uint32_t count, Visit visit)
    {
        if (!ReadHeader())
            return false;
        Run run;
        uint32_t i = 0;
        while (i < count) {
            if (!ReadRun(run))
                return false;
            for (uint32_t k = 0; k < run.mLength && i < count; ++k, ++i) {
                if (!visit(i, run) || IsBad())
                    return false;
            }
        }
        return !IsBad();
    }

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
