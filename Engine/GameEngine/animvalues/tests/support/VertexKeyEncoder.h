#pragma once

// A test-only encoder of bit-packed vertex animation keys, written from the
// format and sharing nothing with the readers. Fields are written one by
// one, so tests can build exact streams (and broken ones); the whole-curve
// encoder quantises closed-loop from what the reader will have rebuilt.

#include <cmath>
#include <cstdint>
#include <vector>

#include "animvalues/tests/support/PackedKeyEncoder.h"
#include "core/math/Vector3.h"

namespace animvalues_test {

struct VertexKeyHeader {
    uint32_t scaleBits = 0;
    uint32_t widthBits[3] = {6, 6, 6};
    uint32_t runBits = 8;
    float min = 0.0f;
    float max = 1.0f;
};

// The header of a key with `axes` width fields (3, or 2 for a first normal key).
inline void WriteKeyHeader(BitWriter& w, const VertexKeyHeader& h, int axes = 3)
{
    w.Write(h.scaleBits, 4);
    for (int a = 0; a < axes; ++a)
        w.Write(h.widthBits[a], 3);
    w.Write(h.runBits, 4);
    w.WriteFloat(h.min);
    w.WriteFloat(h.max);
}

// A run with a raw float scale.
inline void WriteRun(BitWriter& w, const VertexKeyHeader& h, float scale, const uint32_t* widths, uint32_t length,
                     int axes = 3)
{
    w.Write(0, 1);
    w.WriteFloat(scale);
    for (int a = 0; a < axes; ++a)
        w.Write(widths[a], h.widthBits[a]);
    w.Write(length, h.runBits);
}

// A run whose scale is the field q of the header's scale size.
inline void WriteQuantizedRun(BitWriter& w, const VertexKeyHeader& h, uint32_t q, const uint32_t* widths,
                              uint32_t length, int axes = 3)
{
    w.Write(1, 1);
    w.Write(q, h.scaleBits);
    for (int a = 0; a < axes; ++a)
        w.Write(widths[a], h.widthBits[a]);
    w.Write(length, h.runBits);
}

// The stored form of a vertex key value: u16 byte count, the key bytes, u16
// key count, u16 vertex count, the key-time stream.
inline Bytes VertexKeyValueBytes(const Bytes& keys, uint16_t keyCount, uint16_t vertexCount, const Bytes& times)
{
    Bytes out;
    out.push_back(uint8_t(keys.size()));
    out.push_back(uint8_t(keys.size() >> 8));
    out.insert(out.end(), keys.begin(), keys.end());
    out.push_back(uint8_t(keyCount));
    out.push_back(uint8_t(keyCount >> 8));
    out.push_back(uint8_t(vertexCount));
    out.push_back(uint8_t(vertexCount >> 8));
    const Bytes t = StreamBytes(times);
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A header of 3-bit width sizes and a 4-bit run size, raw scales.
inline VertexKeyHeader SmallVertexKeyHeader()
{
    VertexKeyHeader h;
    h.widthBits[0] = h.widthBits[1] = h.widthBits[2] = 3;
    h.runBits = 4;
    return h;
}

// Two keys of two normals. Key 0: zero deltas give (0, 0, 1); then a 1-bit
// delta of +1 on a1 for the second vertex. Key 1: +x on vertex 0,
// renormalised; zero on vertex 1.
inline Bytes TwoNormalKeyBits()
{
    const VertexKeyHeader h = SmallVertexKeyHeader();
    BitWriter w;
    WriteKeyHeader(w, h, 2);
    const uint32_t none[3] = {0, 0, 0};
    WriteRun(w, h, 1.0f, none, 1, 2);
    const uint32_t oneBit[3] = {0, 1, 0};
    WriteRun(w, h, 1.0f, oneBit, 1, 2);
    w.Write(1, 1);
    WriteKeyHeader(w, h);
    const uint32_t xOnly[3] = {1, 0, 0};
    WriteRun(w, h, 1.0f, xOnly, 2);
    w.Write(1, 1);
    w.Write(0, 1);
    return w.GetBytes();
}

// Whole position keys (each the same vertex count), one run per key with a
// raw scale: key 0 codes each vertex from the one before in fields of
// `firstWidth` bits within +-firstScale, later keys each vertex from the same
// vertex of the key the reader rebuilt in fields of `laterWidth` bits within
// +-laterScale; vertices that coincide there take the reader's shortcut.
inline Bytes EncodePositionKeys(const std::vector<std::vector<Vector3>>& keys, uint32_t firstWidth = 16,
                                float firstScale = 4.0f, uint32_t laterWidth = 16, float laterScale = 4.0f)
{
    BitWriter w;
    VertexKeyHeader h;
    h.widthBits[0] = h.widthBits[1] = h.widthBits[2] = 5;
    h.runBits = 15;
    std::vector<Vector3> previous;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::vector<Vector3>& key = keys[k];
        const uint32_t width = k == 0 ? firstWidth : laterWidth;
        const float scale = k == 0 ? firstScale : laterScale;
        const uint32_t widths[3] = {width, width, width};
        WriteKeyHeader(w, h);
        WriteRun(w, h, scale, widths, uint32_t(key.size()));
        std::vector<Vector3> rebuilt(key.size());
        Vector3 running(0.0f, 0.0f, 0.0f), lastSource(0.0f, 0.0f, 0.0f), lastResult(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < key.size(); ++i) {
            const float* want = &key[i].x;
            if (k == 0) {
                w.Write(0, 1);
                float* r = &running.x;
                for (int a = 0; a < 3; ++a) {
                    const uint32_t v = QuantizeSymmetric(want[a] - r[a], scale, width);
                    w.Write(v, width);
                    r[a] += DequantizeSymmetric(v, scale, width);
                }
                rebuilt[i] = running;
                continue;
            }
            const Vector3& p = previous[i];
            const float dx = lastSource.x - p.x, dy = lastSource.y - p.y, dz = lastSource.z - p.z;
            if (dx * dx + dy * dy + dz * dz < 1e-8f) {
                rebuilt[i] = lastResult;
                continue;
            }
            const float* from = &p.x;
            float out[3];
            for (int a = 0; a < 3; ++a) {
                const uint32_t v = QuantizeSymmetric(want[a] - from[a], scale, width);
                w.Write(v, width);
                out[a] = from[a] + DequantizeSymmetric(v, scale, width);
            }
            rebuilt[i] = Vector3(out[0], out[1], out[2]);
            lastSource = p;
            lastResult = rebuilt[i];
        }
        previous = rebuilt;
    }
    return w.GetBytes();
}

} // namespace animvalues_test
