/*
 * Expands delta-coded runs into texture coordinates, weights or normals. VertexDeltaStream::Read
 * loads the header and bits; each decoder then writes vertex 0 from the stored first pair and
 * hands a per-entry callback to DecodeRuns. DecodeRuns reads the run headers through a RunReader,
 * while the callback reads its entry's bits from that same reader, so both must consume fields in
 * exactly the stored order. A decoder that returns false may already have written some of its
 * vertices.
 */
#include "render/buffers/VertexDeltaStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/codec/BitBuffer.h"
#include "core/codec/DequantizeBits.h"
#include "meta/MetaStream.h"
#include "render/buffers/VertexBitBlock.h"

namespace {

constexpr uint32_t kMaxFieldBits = 32;

// Runs of one stream: their headers and the entries' delta pairs.
class RunReader {
public:
    // Keeps a reference to the stream, which must outlive the reader.
    explicit RunReader(const VertexDeltaStream& stream) : mStream(stream)
    {
        mBits.SetBuffer(const_cast<uint8_t*>(stream.mBits.data()), uint32_t(stream.mBits.size()));
    }

    // Must hold before NextRun, which passes these header widths to the bit reader unchecked.
    bool HeaderFits() const
    {
        return mStream.mRangeBits <= kMaxFieldBits && mStream.mXWidthBits <= kMaxFieldBits &&
               mStream.mYWidthBits <= kMaxFieldBits && mStream.mRunBits <= kMaxFieldBits;
    }

    // The next run's header; false once the bits are spent (where every field
    // would read 0 and a run of length 0 would spin) or a width is too wide.
    bool NextRun(uint32_t& length)
    {
        if (mBits.IsPastEnd())
            return false;
        // A set bit means a scale quantised over the header's range, a clear one a raw 32-bit
        // float.
        mRange = mBits.ReadBit() ? DequantizeBits(mBits.Read(mStream.mRangeBits), mStream.mRangeBits, mStream.mRangeMin,
                                                  mStream.mRangeMax)
                                 : mBits.ReadFloat();
        mWidths[0] = mBits.Read(mStream.mXWidthBits);
        mWidths[1] = mBits.Read(mStream.mYWidthBits);
        length = mBits.Read(mStream.mRunBits);
        // The widths come from the data and can be up to 32 bits long themselves, so they are
        // checked before Deltas uses them as field sizes.
        return mWidths[0] <= kMaxFieldBits && mWidths[1] <= kMaxFieldBits;
    }

    void Deltas(float out[2])
    {
        // Braced initialisers are evaluated left to right, which keeps x read before y; as
        // function arguments the two reads would have no fixed order.
        const uint32_t fields[2] = {mBits.Read(mWidths[0]), mBits.Read(mWidths[1])};
        DequantizePoint2(fields, mWidths, mRange, out);
    }

    uint32_t Bit() { return mBits.ReadBit(); }
    bool Finished() const { return !mBits.IsPastEnd(); }

private:
    const VertexDeltaStream& mStream;
    BitBuffer mBits;
    float mRange = 0.0f;
    uint32_t mWidths[2] = {0, 0};
};

template <size_t N>
void Put(uint8_t* out, uint32_t stride, uint32_t vertex, const float (&values)[N])
{
    // Copied bytewise because neither `out` nor `stride` has to be a multiple of a float's
    // alignment.
    std::memcpy(out + size_t(vertex) * stride, values, sizeof(values));
}

void PutNormal(uint8_t* out, uint32_t stride, uint32_t vertex, const float angles[2])
{
    const float a = angles[0];
    const float b = angles[1];
    const float normal[3] = {std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)};
    Put(out, stride, vertex, normal);
}

} // namespace

bool VertexDeltaStream::Read(MetaStream& stream)
{
    uint8_t widths[4];
    float values[4];
    if (!VertexBitBlock::ReadField(stream, widths, sizeof(widths)) ||
        !VertexBitBlock::ReadField(stream, values, sizeof(values)))
        return false;
    mRangeBits = widths[0];
    mXWidthBits = widths[1];
    mYWidthBits = widths[2];
    mRunBits = widths[3];
    mRangeMin = values[0];
    mRangeMax = values[1];
    mFirst[0] = values[2];
    mFirst[1] = values[3];
    return VertexBitBlock::Read(stream, mBits);
}

// Example: widths of 8 range, 4 x, 4 y and 5 run bits make a 22-bit header and runs of up to 31.
// In 100 bytes, 800 bits hold 36 headers, so 1116 entries, or 800 when each takes a bit, plus the
// first vertex. Without `bitPerEntry` the bits do not bound the entries, since delta widths of 0
// take no room.
uint64_t VertexDeltaStream::MaxVertices(bool bitPerEntry) const
{
    const uint64_t bits = uint64_t(mBits.size()) * 8;
    // The shortest run header: its scale bit and the shorter scale, the two
    // widths and the length.
    const uint64_t header = std::min<uint64_t>(mRangeBits, kMaxFieldBits) + 1 + mXWidthBits + mYWidthBits + mRunBits;
    // The run width is a byte from the file, and shifting by 64 or more would be undefined.
    const uint64_t longest = mRunBits >= kMaxFieldBits ? 0xFFFFFFFFu : (uint64_t(1) << mRunBits) - 1;
    uint64_t entries = bits / header * longest;
    if (bitPerEntry)
        entries = std::min(entries, bits);
    return entries + 1;
}

void DequantizePoint2(const uint32_t fields[2], const uint32_t widths[2], float range, float out[2])
{
    // With range 1 and width 2, fields 0 to 3 give -1, -1/3, 1/3 and 1.
    for (int i = 0; i < 2; ++i)
        out[i] = DequantizeSymmetric(fields[i], widths[i], range);
}

namespace {

// The runs after the first vertex: `entry` (the reader, the vertex) once per
// entry, in vertex order.
template <class Entry>
bool DecodeRuns(RunReader& runs, uint32_t count, Entry entry)
{
    if (!runs.HeaderFits())
        return false;
    // Vertex 0 is already written by the caller, so a count of 1 reads no run at all.
    uint32_t vertex = 1;
    while (vertex < count) {
        uint32_t length = 0;
        // Checked before any entry is decoded, so the callback never gets a vertex at or past
        // `count`.
        if (!runs.NextRun(length) || length > count - vertex)
            return false;
        for (uint32_t i = 0; i < length; ++i)
            entry(vertex++);
    }
    return runs.Finished();
}

} // namespace

bool DecodeTexCoordStream(const VertexDeltaStream& stream, uint32_t count, uint8_t* out, uint32_t stride)
{
    if (count == 0)
        return true;
    RunReader runs(stream);
    float uv[2] = {stream.mFirst[0], stream.mFirst[1]};
    Put(out, stride, 0, uv);
    return DecodeRuns(runs, count, [&](uint32_t vertex) {
        float d[2];
        runs.Deltas(d);
        // The running pair is captured by reference and carries over from one run to the next.
        uv[0] += d[0];
        uv[1] += d[1];
        Put(out, stride, vertex, uv);
    });
}

// The format moves the weight stream's counter by a whole run when it reads
// the run's header; no run stops part-way, so counting by entry is the same.
bool DecodeWeightStream(const VertexDeltaStream& stream, uint32_t count, uint8_t* out, uint32_t stride)
{
    if (count == 0)
        return true;
    RunReader runs(stream);
    float w[3] = {stream.mFirst[0], stream.mFirst[1], 1.0f - stream.mFirst[0] - stream.mFirst[1]};
    Put(out, stride, 0, w);
    return DecodeRuns(runs, count, [&](uint32_t vertex) {
        if (!runs.Bit()) {
            float d[2];
            runs.Deltas(d);
            w[0] += d[0];
            w[1] += d[1];
            // Derived again instead of stored, so the three weights keep adding up to 1: 0.5 and
            // 0.3 leave 0.2.
            w[2] = 1.0f - w[0] - w[1];
        }
        Put(out, stride, vertex, w);
    });
}

bool DecodeNormalStream(const VertexDeltaStream& stream, uint32_t count, const float* reference,
                        uint32_t referenceCount, uint8_t* out, uint32_t stride)
{
    if (count == 0)
        return true;
    RunReader runs(stream);
    float angles[2] = {stream.mFirst[0], stream.mFirst[1]};
    PutNormal(out, stride, 0, angles);
    return DecodeRuns(runs, count, [&](uint32_t vertex) {
        // A clear bit replaces the running angles, so a later entry with its bit set continues
        // from this vertex and not from the one before it. Base (0, 0) stands for the normal (0,
        // 0, 1).
        if (!runs.Bit()) {
            const bool known = reference && vertex < referenceCount;
            angles[0] = known ? reference[2 * size_t(vertex)] : 0.0f;
            angles[1] = known ? reference[2 * size_t(vertex) + 1] : 0.0f;
        }
        float d[2];
        runs.Deltas(d);
        angles[0] += d[0];
        angles[1] += d[1];
        PutNormal(out, stride, vertex, angles);
    });
}
