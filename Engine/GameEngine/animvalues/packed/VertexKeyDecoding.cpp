/*
 * Rebuilds whole vertex keys, positions or normals, from a bit stream into the vertices of a
 * sample record. A first key is decoded without any earlier key; a next key adds deltas to the
 * previous one, so keys have to be decoded in order. VertexKeyReader walks the vertices and hands
 * each callback a run, with which the callback reads its deltas. A shape that does not fit is
 * refused before any bits are read.
 */
#include "animvalues/packed/VertexKeyDecoding.h"

#include <cmath>

#include "core/codec/DecodeVertexKeys.h"
#include "core/codec/VertexKeyReader.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace VertexKeyDecoding {

namespace {

// A record's vertex count as the reader counts (none when negative).
uint32_t VertexCount(const Z6VertexSampleDataBase& out)
{
    return out.mNumVerts > 0 ? uint32_t(out.mNumVerts) : 0u;
}

bool SameShape(const Z6VertexSampleDataBase& previous, const Z6VertexSampleDataBase& out)
{
    // 12 bytes are the three floats that the decoders read and write at the start of a vertex.
    return previous.mNumVerts == out.mNumVerts && previous.mVertSize >= 12 && out.mVertSize >= 12;
}

} // namespace

bool FirstPositionKey(BitBuffer& bits, Z6VertexSampleDataBase& out)
{
    if (out.mVertSize < 12)
        return false;
    return DecodeVertexKeys(out.mNumVerts > 0 ? out.GetVertex(0) : nullptr, VertexCount(out), uint32_t(out.mVertSize),
                            bits);
}

bool NextPositionKey(BitBuffer& bits, const Z6VertexSampleDataBase& previous, Z6VertexSampleDataBase& out)
{
    if (!SameShape(previous, out))
        return false;
    VertexKeyReader reader(bits, 3);
    // Vertices that coincide in the previous key share one delta; the first
    // ones at the origin take the origin without reading any bits.
    Vector3 lastSource(0.0f, 0.0f, 0.0f);
    Vector3 lastResult(0.0f, 0.0f, 0.0f);
    return reader.ForEachVertex(VertexCount(out), [&](uint32_t i, const VertexKeyReader::Run& run) {
        const float* p = previous.GetVertex(i);
        float* v = out.GetVertex(i);
        const float dx = lastSource.x - p[0], dy = lastSource.y - p[1], dz = lastSource.z - p[2];
        // The limit is on the squared distance, so it means 0.0001 units. If a vertex at (1, 2, 3)
        // moved to (1, 2, 4), a following one at (1, 2, 3.00005) also lands exactly on (1, 2, 4),
        // and no gap opens between them.
        if (dx * dx + dy * dy + dz * dz < 1e-8f) {
            v[0] = lastResult.x;
            v[1] = lastResult.y;
            v[2] = lastResult.z;
            return true;
        }
        float d[3];
        if (!reader.ReadDeltas(run, d))
            return false;
        v[0] = p[0] + d[0];
        v[1] = p[1] + d[1];
        v[2] = p[2] + d[2];
        // Just the latest vertex that read a delta is remembered, so coinciding vertices share one
        // only when no other read comes between them. The source is taken from p after v is
        // written, so previous and out must not share vertex memory.
        lastSource = Vector3(p[0], p[1], p[2]);
        lastResult = Vector3(v[0], v[1], v[2]);
        return true;
    });
}

bool FirstNormalKey(BitBuffer& bits, Z6VertexSampleDataBase& out)
{
    if (out.mVertSize < 12)
        return false;
    VertexKeyReader reader(bits, 2);
    Vector2 angles(0.0f, 0.0f);
    return reader.ForEachVertex(VertexCount(out), [&](uint32_t i, const VertexKeyReader::Run& run) {
        float d[2];
        if (!reader.ReadDeltas(run, d))
            return false;
        // The angles run on from vertex to vertex: deltas (0.5, 0) and (0.1, 0.2) give (0.5, 0)
        // and then (0.6, 0.2). Skipping a vertex would turn all later normals.
        angles.x += d[0];
        angles.y += d[1];
        Vector3 normal;
        Vector3::FromAngles(normal, angles);
        float* v = out.GetVertex(i);
        v[0] = normal.x;
        v[1] = normal.y;
        v[2] = normal.z;
        return true;
    });
}

bool NextNormalKey(BitBuffer& bits, const Z6VertexSampleDataBase& previous, Z6VertexSampleDataBase& out)
{
    if (!SameShape(previous, out))
        return false;
    VertexKeyReader reader(bits, 3);
    return reader.ForEachVertex(VertexCount(out), [&](uint32_t i, const VertexKeyReader::Run& run) {
        float d[3];
        if (!reader.ReadDeltas(run, d))
            return false;
        const float* p = previous.GetVertex(i);
        const float x = p[0] + d[0], y = p[1] + d[1], z = p[2] + d[2];
        // Adding deltas changes the length, so the sum is scaled back to 1: (0, 0, 1) plus (3, 0,
        // 3) is (3, 0, 4), of length 5, and becomes (0.6, 0, 0.8).
        const float length = std::sqrt(x * x + y * y + z * z);
        float* v = out.GetVertex(i);
        // A sum of almost no length has no usable direction and is stored as it is, which avoids
        // dividing by zero.
        if (length < 1e-20f) {
            v[0] = x;
            v[1] = y;
            v[2] = z;
        } else {
            v[0] = x / length;
            v[1] = y / length;
            v[2] = z / length;
        }
        return true;
    });
}

} // namespace VertexKeyDecoding
