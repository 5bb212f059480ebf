#pragma once

// A test-only encoder of bit-packed key curves, written from the format as
// the engine reads it and sharing no code with the readers: fixtures for the
// decoders, the fuzz seeds and the benchmarks. It quantises closed-loop: each
// field is chosen from the value the reader will have rebuilt so far, so the
// errors do not add up along a curve.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/tests/support/BitWriter.h"

namespace animvalues_test {

using Bytes = std::vector<uint8_t>;

using core_test::BitWriter;

inline double FieldMask(uint32_t bits)
{
    return bits >= 32 ? 4294967295.0 : double((1ull << bits) - 1);
}

// The nearest field to x in [-scale, scale] by the symmetric rule.
inline uint32_t QuantizeSymmetric(float x, float scale, uint32_t bits)
{
    if (bits == 0 || !(scale > 0.0f))
        return 0;
    const double t = (double(x) + scale) / (2.0 * scale) * FieldMask(bits);
    return uint32_t(std::clamp(std::round(t), 0.0, FieldMask(bits)));
}

inline float DequantizeSymmetric(uint32_t v, float scale, uint32_t bits)
{
    if (bits == 0)
        return 0.0f;
    return -scale + 2.0f * scale * float(v) / float(FieldMask(bits));
}

// The stored form of one stream: a byte count (255 and a u16 above 254), then
// the bytes.
inline Bytes StreamBytes(const Bytes& stream)
{
    Bytes out;
    if (stream.size() < 255) {
        out.push_back(uint8_t(stream.size()));
    } else {
        out.push_back(255);
        out.push_back(uint8_t(stream.size()));
        out.push_back(uint8_t(stream.size() >> 8));
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// ---- key times

// One block of key times: how many keys, whether it stores changes of the
// step (delta) or the steps, the field width and scale.
struct TimeBlock {
    int keys = 1; // 256 is written as 0
    bool delta = false;
    uint32_t width = 10;
    float scale = 0.5f; // raw float with the escape, else the table entry scaled by the scale field
};

struct TimeStreamLayout {
    uint32_t widthFieldSize = 5;
    uint32_t lengthFieldSize = 8;
    uint32_t scaleFieldSize = 0; // the table entry itself when 0
    uint32_t scaleIndex = 7;     // 7: raw float scales
};

constexpr float kTimeTable[7] = {0.1f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f, 2.0f};

// The scale a block gets from its field under the layout, and that field.
inline float TimeScale(const TimeStreamLayout& layout, const TimeBlock& block, uint32_t& field)
{
    if (layout.scaleIndex == 7)
        return block.scale;
    const float range = kTimeTable[layout.scaleIndex];
    const double mask = FieldMask(layout.scaleFieldSize);
    field = uint32_t(std::clamp(std::ceil(double(block.scale) / range * mask), 0.0, mask));
    if (field == uint32_t(mask))
        return range;
    if (field == 0)
        return 0.0f;
    return std::min(range * float(field) / float(mask), range);
}

inline Bytes EncodeTimes(const std::vector<float>& times, const std::vector<TimeBlock>& blocks,
                         const TimeStreamLayout& layout = {})
{
    BitWriter w;
    w.Write(layout.widthFieldSize, 3);
    w.Write(layout.lengthFieldSize - 1, 3);
    w.Write(layout.scaleFieldSize, 4);
    w.Write(layout.scaleIndex, 3);
    float step = 1.0f / 30.0f;
    float current = -1.0f / 30.0f;
    size_t key = 0;
    for (const TimeBlock& block : blocks) {
        w.Write(block.delta ? 1 : 0, 1);
        w.Write(block.width, layout.widthFieldSize);
        w.Write(uint32_t(block.keys & 0xFF), layout.lengthFieldSize);
        float scale = 0.0f;
        if (block.width != 0) {
            uint32_t field = 0;
            scale = TimeScale(layout, block, field);
            if (layout.scaleIndex == 7)
                w.WriteFloat(scale);
            else
                w.Write(field, layout.scaleFieldSize);
        }
        for (int k = 0; k < block.keys && key < times.size(); ++k, ++key) {
            const float wanted = times[key] - current;
            uint32_t v = 0;
            float d = 0.0f;
            if (block.width != 0) {
                if (block.delta) {
                    v = QuantizeSymmetric(wanted - step, scale, block.width);
                    d = DequantizeSymmetric(v, scale, block.width);
                } else {
                    const double t = double(wanted) / scale * FieldMask(block.width);
                    v = uint32_t(std::clamp(std::round(t), 0.0, FieldMask(block.width)));
                    d = scale * float(v) / float(FieldMask(block.width));
                }
            }
            w.Write(v, block.width);
            step = block.delta ? step + d : d;
            current = current + step;
        }
    }
    return w.GetBytes();
}

// ---- key values of vectors, rotations and transforms

// One block of values: its keys (length 0 is written for a block of one key
// when zeroLength is set), delta or not, a width per number, the scale and
// the tangent code of its keys.
struct ValueBlock {
    int keys = 1;
    bool delta = false;
    std::vector<uint32_t> widths; // one per number; empty: all 12
    float scale = 1.0f;           // the raw scale, or the scale the table field should reach
    uint32_t mode = 1;            // tangent code (mode - 1)
    bool zeroLength = false;
};

struct ValueStreamLayout {
    uint32_t widthFieldSize = 5;
    uint32_t lengthFieldSize = 8;
    uint32_t scaleFieldSize = 0;
    uint32_t scaleIndex = 15; // 15: raw float scales
    uint32_t defaultMode = 1;
    bool modePerBlock = true;
};

// The numbers of a key and what the reader starts from.
template <class T>
struct PackedNumbers;

template <>
struct PackedNumbers<Vector3> {
    static constexpr int kCount = 3;
    static constexpr bool kReciprocals = false;
    static constexpr float kTable[15] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f,
                                         2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 10.0f};
    static void Get(const Vector3& v, float* n)
    {
        n[0] = v.x;
        n[1] = v.y;
        n[2] = v.z;
    }
    static Vector3 Make(const float* n) { return Vector3(n[0], n[1], n[2]); }
    static void Normalize(float*) {}
};

inline void NormalizeRotation(float* n)
{
    Quaternion q(n[0], n[1], n[2], n[3]);
    q.Normalize();
    n[0] = q.x;
    n[1] = q.y;
    n[2] = q.z;
    n[3] = q.w;
}

template <>
struct PackedNumbers<Quaternion> {
    static constexpr int kCount = 4;
    static constexpr bool kReciprocals = false;
    static constexpr float kTable[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                         2.0f,  2.5f,  3.0f, 4.0f, 5.0f, 6.0f, 8.0f};
    static void Get(const Quaternion& q, float* n)
    {
        n[0] = q.x;
        n[1] = q.y;
        n[2] = q.z;
        n[3] = q.w;
    }
    static Quaternion Make(const float* n) { return Quaternion(n[0], n[1], n[2], n[3]); }
    static void Normalize(float* n) { NormalizeRotation(n); }
};

template <>
struct PackedNumbers<Transform> {
    static constexpr int kCount = 7;
    static constexpr bool kReciprocals = true;
    static constexpr float kTable[15] = {0.01f, 0.05f, 0.1f, 0.5f, 0.7f, 0.8f, 1.0f, 1.5f,
                                         2.0f,  3.0f,  4.0f, 5.5f, 7.0f, 8.5f, 10.0f};
    static void Get(const Transform& t, float* n)
    {
        PackedNumbers<Quaternion>::Get(t.mRot, n);
        PackedNumbers<Vector3>::Get(t.mTrans, n + 4);
    }
    static Transform Make(const float* n)
    {
        return Transform(PackedNumbers<Quaternion>::Make(n), PackedNumbers<Vector3>::Make(n + 4));
    }
    static void Normalize(float* n) { NormalizeRotation(n); }
};

template <class T>
Bytes EncodeValues(const std::vector<T>& keys, const std::vector<ValueBlock>& blocks,
                   const ValueStreamLayout& layout = {})
{
    using N = PackedNumbers<T>;
    constexpr int C = N::kCount;
    BitWriter w;
    w.Write(uint32_t(keys.size()), 14);
    for (int c = 0; c < C; ++c)
        w.Write(layout.widthFieldSize, 3);
    w.Write(layout.scaleFieldSize, 4);
    w.Write(layout.scaleIndex, 4);
    w.Write(layout.lengthFieldSize - 1, 3);
    w.Write(layout.defaultMode, 2);
    w.Write(layout.modePerBlock ? 1 : 0, 1);

    // What the reader will have rebuilt: the previous key and the running sum.
    float previous[C];
    T start{};
    if constexpr (std::is_same_v<T, Vector3>)
        start = Vector3();
    N::Get(start, previous);
    float sum[C] = {};
    size_t key = 0;
    for (const ValueBlock& block : blocks) {
        std::vector<uint32_t> widths = block.widths.empty() ? std::vector<uint32_t>(C, 12) : block.widths;
        w.Write(block.delta ? 1 : 0, 1);
        bool anyWidth = false;
        for (int c = 0; c < C; ++c) {
            w.Write(widths[c], layout.widthFieldSize);
            anyWidth = anyWidth || widths[c] != 0;
        }
        w.Write(block.zeroLength ? 0 : uint32_t(block.keys), layout.lengthFieldSize);
        float scale = 0.0f;
        if (anyWidth) {
            if (layout.scaleIndex == 15) {
                scale = block.scale;
                w.WriteFloat(scale);
            } else {
                const float range = N::kTable[layout.scaleIndex];
                const double mask = FieldMask(layout.scaleFieldSize);
                const uint32_t field = uint32_t(std::clamp(std::ceil(double(block.scale) / range * mask), 0.0, mask));
                w.Write(field, layout.scaleFieldSize);
                scale = field == uint32_t(mask)
                            ? range
                            : (field == 0 ? 0.0f : std::min(range * float(field) / float(mask), range));
            }
        }
        if (layout.modePerBlock)
            w.Write(block.mode, 2);
        for (int k = 0; k < block.keys && key < keys.size(); ++k, ++key) {
            float target[C];
            N::Get(keys[key], target);
            if constexpr (std::is_same_v<T, Quaternion> || std::is_same_v<T, Transform>) {
                // q and -q are one rotation: aim at the one nearer the last key.
                const float dot = target[0] * previous[0] + target[1] * previous[1] + target[2] * previous[2] +
                                  target[3] * previous[3];
                if (dot < 0.0f)
                    for (int c = 0; c < 4; ++c)
                        target[c] = -target[c];
            }
            for (int c = 0; c < C; ++c) {
                const float wanted = block.delta ? target[c] - previous[c] - sum[c] : target[c] - previous[c];
                const uint32_t v = QuantizeSymmetric(wanted, scale, widths[c]);
                w.Write(v, widths[c]);
                float d = 0.0f;
                if (widths[c] != 0) {
                    if constexpr (N::kReciprocals)
                        d = -scale + 2.0f * scale * float(v) * (1.0f / float(FieldMask(widths[c])));
                    else
                        d = DequantizeSymmetric(v, scale, widths[c]);
                }
                sum[c] = block.delta ? sum[c] + d : d;
                previous[c] = previous[c] + sum[c];
            }
            N::Normalize(previous);
        }
    }
    return w.GetBytes();
}

// ---- phoneme keys

struct EncodedPhoneme {
    int index;
    float fadeIn, hold, fadeOut, contribution;
};

struct PhonemeBlock {
    int keys = 1;
    uint32_t widths[4] = {8, 8, 8, 8};
    float scale = 1.0f;
};

inline Bytes EncodePhonemes(const std::vector<EncodedPhoneme>& keys, const std::vector<PhonemeBlock>& blocks,
                            uint32_t widthFieldSize = 4, uint32_t lengthFieldSize = 8, uint32_t indexSize = 4)
{
    BitWriter w;
    w.Write(uint32_t(keys.size()), 14);
    for (int k = 0; k < 4; ++k)
        w.Write(widthFieldSize, 3);
    w.Write(lengthFieldSize - 1, 3);
    w.Write(indexSize, 3);
    size_t key = 0;
    for (const PhonemeBlock& block : blocks) {
        for (uint32_t width : block.widths)
            w.Write(width, widthFieldSize);
        w.Write(uint32_t(block.keys), lengthFieldSize);
        w.WriteFloat(block.scale);
        for (int k = 0; k < block.keys && key < keys.size(); ++k, ++key) {
            const EncodedPhoneme& p = keys[key];
            w.Write(uint32_t(p.index), indexSize);
            const float fields[4] = {p.fadeIn / block.scale, p.hold / block.scale, p.fadeOut / block.scale,
                                     p.contribution};
            for (int f = 0; f < 4; ++f) {
                const double mask = FieldMask(block.widths[f]);
                w.Write(uint32_t(std::clamp(std::round(double(fields[f]) * mask), 0.0, mask)), block.widths[f]);
            }
        }
    }
    return w.GetBytes();
}

// A packed value's stored form: its value stream, then its time stream.
inline Bytes PackedValueBytes(const Bytes& values, const Bytes& times)
{
    Bytes out = StreamBytes(values);
    const Bytes t = StreamBytes(times);
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

} // namespace animvalues_test
