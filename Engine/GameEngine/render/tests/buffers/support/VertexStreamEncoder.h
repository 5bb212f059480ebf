#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/tests/support/BitWriter.h"
#include "render/buffers/Z6VertexComponent.h"

// Test-only writers of the compressed vertex and index streams, from the
// stored layout: the blocks around their bits.
namespace render_test {

using core_test::BitWriter;

// A run's scale: a set bit and the quantised field, or a clear bit and the float.
inline void WriteScale(BitWriter& bits, bool quantised, uint32_t field, uint32_t fieldBits, float scale)
{
    bits.Write(quantised ? 1 : 0, 1);
    if (quantised)
        bits.Write(field, fieldBits);
    else
        bits.WriteFloat(scale);
}

class ByteWriter {
public:
    template <class T>
    void Put(T value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        mBytes.insert(mBytes.end(), bytes, bytes + sizeof(T));
    }
    void PutBlock(const std::vector<uint8_t>& bits)
    {
        Put<uint32_t>(uint32_t(bits.size()));
        mBytes.insert(mBytes.end(), bits.begin(), bits.end());
    }
    std::vector<uint8_t> mBytes;
};

// A vertex buffer's stored header: count, size, tag 1, flags, usage, then
// the 13 component records (those given, the rest zero) in a size block.
inline std::vector<uint8_t> VertexBufferHeader(int32_t count, int32_t size, uint32_t flags,
                                               std::initializer_list<std::pair<int, Z6VertexComponent>> components,
                                               int32_t usage = 0)
{
    ByteWriter out;
    for (int32_t value : {count, size, int32_t(1), int32_t(flags), usage})
        out.Put(value);
    Z6VertexComponent records[kVertexSlotCount] = {};
    for (const auto& [slot, component] : components)
        records[slot] = component;
    out.Put<uint32_t>(4 + sizeof(records));
    for (const Z6VertexComponent& record : records)
        out.Put(record);
    return out.mBytes;
}

// An index buffer's stored header: the locked flag (a stored bool, '0'),
// format, count, flags, usage.
inline std::vector<uint8_t> IndexBufferHeader(int32_t format, int32_t count, uint32_t flags, int32_t usage = 0)
{
    ByteWriter out;
    out.Put<uint8_t>('0');
    for (int32_t value : {format, count, int32_t(flags), usage})
        out.Put(value);
    return out.mBytes;
}

// One run of a delta stream: its scale (quantised field q when bQuantised,
// else the raw float), its widths, and per entry an optional first bit and
// the x and y fields.
struct DeltaRun {
    bool mbQuantised = false;
    uint32_t mQuantisedScale = 0;
    float mScale = 0.0f;
    uint32_t mXWidth = 0;
    uint32_t mYWidth = 0;
    struct Entry {
        uint32_t mFlag = 0; // the repeat (weights) or base (normals) bit
        uint32_t mX = 0;
        uint32_t mY = 0;
    };
    std::vector<Entry> mEntries;
};

struct DeltaStreamHeader {
    uint8_t mRangeBits = 8;
    uint8_t mXWidthBits = 5;
    uint8_t mYWidthBits = 5;
    uint8_t mRunBits = 8;
    float mRangeMin = 0.0f;
    float mRangeMax = 1.0f;
    float mFirst[2] = {0.0f, 0.0f};
};

enum class DeltaKind { eTexCoords, eWeights, eNormals };

// The bits of the runs; `length` overrides a run's stored length when not negative.
inline std::vector<uint8_t> DeltaBits(DeltaKind kind, const DeltaStreamHeader& header,
                                      const std::vector<DeltaRun>& runs, int length = -1)
{
    BitWriter bits;
    for (const DeltaRun& run : runs) {
        WriteScale(bits, run.mbQuantised, run.mQuantisedScale, header.mRangeBits, run.mScale);
        bits.Write(run.mXWidth, header.mXWidthBits);
        bits.Write(run.mYWidth, header.mYWidthBits);
        bits.Write(length >= 0 ? uint32_t(length) : uint32_t(run.mEntries.size()), header.mRunBits);
        for (const DeltaRun::Entry& entry : run.mEntries) {
            if (kind != DeltaKind::eTexCoords)
                bits.Write(entry.mFlag, 1);
            if (kind == DeltaKind::eWeights && entry.mFlag)
                continue;
            bits.Write(entry.mX, run.mXWidth);
            bits.Write(entry.mY, run.mYWidth);
        }
    }
    return bits.GetWordBytes();
}

// The whole block as a file holds it.
inline std::vector<uint8_t> DeltaBlock(const DeltaStreamHeader& header, const std::vector<uint8_t>& bits)
{
    ByteWriter out;
    out.Put(header.mRangeBits);
    out.Put(header.mXWidthBits);
    out.Put(header.mYWidthBits);
    out.Put(header.mRunBits);
    out.Put(header.mRangeMin);
    out.Put(header.mRangeMax);
    out.Put(header.mFirst[0]);
    out.Put(header.mFirst[1]);
    out.PutBlock(bits);
    return out.mBytes;
}

// A position stream: header fields, then runs of vertices that repeat
// (flag set) or carry three fields.
struct PositionRun {
    bool mbQuantised = false;
    uint32_t mQuantisedScale = 0;
    float mScale = 0.0f;
    uint32_t mWidths[3] = {0, 0, 0};
    struct Vertex {
        bool mbRepeat = false;
        uint32_t mFields[3] = {0, 0, 0};
    };
    std::vector<Vertex> mVertices;
};

struct PositionHeader {
    uint32_t mScaleBits = 4;
    uint32_t mWidthBits[3] = {5, 5, 5};
    uint32_t mRunBits = 8;
    float mMin = 0.0f;
    float mMax = 1.0f;
};

inline std::vector<uint8_t> PositionBits(const PositionHeader& header, const std::vector<PositionRun>& runs)
{
    BitWriter bits;
    bits.Write(header.mScaleBits, 4);
    for (uint32_t width : header.mWidthBits)
        bits.Write(width, 3);
    bits.Write(header.mRunBits, 4);
    bits.WriteFloat(header.mMin);
    bits.WriteFloat(header.mMax);
    for (const PositionRun& run : runs) {
        WriteScale(bits, run.mbQuantised, run.mQuantisedScale, header.mScaleBits, run.mScale);
        for (int axis = 0; axis < 3; ++axis)
            bits.Write(run.mWidths[axis], header.mWidthBits[axis]);
        bits.Write(uint32_t(run.mVertices.size()), header.mRunBits);
        for (const PositionRun::Vertex& vertex : run.mVertices) {
            bits.Write(vertex.mbRepeat ? 1 : 0, 1);
            if (!vertex.mbRepeat)
                for (int axis = 0; axis < 3; ++axis)
                    bits.Write(vertex.mFields[axis], run.mWidths[axis]);
        }
    }
    return bits.GetWordBytes();
}

// Compressed indices from their deltas: runs of up to 127 entries, each run
// as wide as its largest magnitude needs.
inline std::vector<uint8_t> IndexBlock(const std::vector<uint16_t>& indices)
{
    ByteWriter out;
    out.Put<uint16_t>(indices.empty() ? 0 : indices[0]);
    BitWriter bits;
    size_t i = 1;
    while (i < indices.size()) {
        const size_t count = std::min<size_t>(127, indices.size() - i);
        uint32_t width = 0;
        for (size_t k = 0; k < count; ++k) {
            const int delta = int(indices[i + k]) - int(indices[i + k - 1]);
            const uint32_t magnitude = uint32_t(delta < 0 ? -delta : delta);
            while (width < 15 && (magnitude >> width) != 0)
                ++width;
        }
        bits.Write(width, 4);
        bits.Write(uint32_t(count), 7);
        for (size_t k = 0; k < count; ++k, ++i) {
            const int delta = int(indices[i]) - int(indices[i - 1]);
            bits.Write(delta < 0 ? 1 : 0, 1);
            bits.Write(uint32_t(delta < 0 ? -delta : delta), width);
        }
    }
    out.PutBlock(bits.GetWordBytes());
    return out.mBytes;
}

} // namespace render_test
