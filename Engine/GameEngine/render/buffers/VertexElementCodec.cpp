/*
 * Converts single vertex elements between their stored types and floats, and lifts that to whole
 * components of a vertex. DecodeComponent and EncodeComponent find each element by the component's
 * offset and element size, then leave the conversion to DecodeElement and EncodeElement. The
 * packed 3-vector takes its own path, because its axes share one 32-bit word and cannot be
 * addressed by bytes.
 */
#include "render/buffers/VertexElementCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VertexElementCodec {

namespace {

// Load and Store go through memcpy because an element may sit at any byte offset in its vertex.
template <class T>
T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void Store(uint8_t* bytes, T value)
{
    std::memcpy(bytes, &value, sizeof(T));
}

// NaN clamps to the low end, so the truncation below stays defined.
float Clamp(float value, float low, float high)
{
    return value > low ? std::min(value, high) : low;
}

uint32_t PackAxis(float value, float scale, int positiveRange, uint32_t mask)
{
    const float c = Clamp(value / scale, -1.0f, 1.0f);
    // The negative side has one more step, so -1 to 1 fills the whole two's complement range. In
    // 11 bits with scale 1, 0.5 truncates from 511.5 to 511, while -0.5 becomes -512, masked to
    // 0x600.
    const int32_t field = c > 0.0f ? int32_t(c * float(positiveRange)) : int32_t(c * float(positiveRange + 1));
    return uint32_t(field) & mask;
}

} // namespace

float DecodeElement(int32_t type, const uint8_t* element)
{
    switch (type) {
    case eVTypeFloat: return Load<float>(element);
    // The lowest byte, -128, decodes to slightly less than -1.
    case eVTypeS8: return float(Load<int8_t>(element)) / 127.0f;
    case eVTypeU8: return float(Load<uint8_t>(element)) / 255.0f;
    case eVTypeS16: return float(Load<int16_t>(element)) / 32767.0f;
    case eVTypeU16: return float(Load<uint16_t>(element)) / 65535.0f;
    default: return 0.0f;
    }
}

void EncodeElement(int32_t type, float value, float scale, uint8_t* element)
{
    switch (type) {
    // Floats are stored as they are: neither the scale nor the clamp applies.
    case eVTypeFloat: Store<float>(element, value); break;
    case eVTypeS8: Store<int8_t>(element, int8_t(Clamp(value / scale, -1.0f, 1.0f) * 127.0f)); break;
    case eVTypeU8: Store<uint8_t>(element, uint8_t(Clamp(value / scale, 0.0f, 1.0f) * 255.0f)); break;
    case eVTypeS16: Store<int16_t>(element, int16_t(Clamp(value / scale, -1.0f, 1.0f) * 32767.0f)); break;
    case eVTypeU16: Store<uint16_t>(element, uint16_t(Clamp(value / scale, 0.0f, 1.0f) * 65535.0f)); break;
    default: break;
    }
}

uint32_t PackVector3(const float value[3], const float scale[3])
{
    const uint32_t x = PackAxis(value[0], scale[0], 1023, 0x7FF);
    const uint32_t y = PackAxis(value[1], scale[1], 1023, 0x7FF);
    const uint32_t z = PackAxis(value[2], scale[2], 511, 0x3FF);
    return z << 22 | y << 11 | x;
}

void UnpackVector3(uint32_t word, float out[3])
{
    // Sign-extends a field of `bits` bits and divides it by the range it was packed with.
    auto axis = [](uint32_t field, int bits, float positiveRange) {
        // Moves the field's top bit into the sign bit and shifts back arithmetically: 0x600 in 11
        // bits becomes -512, then -0.5 after the division by 1024.
        const int32_t value = int32_t(field << (32 - bits)) >> (32 - bits);
        return value > 0 ? float(value) / positiveRange : float(value) / (positiveRange + 1.0f);
    };
    out[0] = axis(word & 0x7FF, 11, 1023.0f);
    out[1] = axis(word >> 11 & 0x7FF, 11, 1023.0f);
    out[2] = axis(word >> 22, 10, 511.0f);
}

void DecodeComponent(const Z6VertexComponent& component, const uint8_t* vertex, float* out, float* largest)
{
    if (component.mType == eVTypePacked3)
        return;
    const uint32_t elementSize = GetVertexElementSize(component.mType);
    // `out`, `largest` and `scale` have room for four elements, whatever the component's count
    // says.
    const uint32_t count = std::min<uint32_t>(component.mCount, 4);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = DecodeElement(component.mType, vertex + component.mOffset + i * elementSize);
        // Only ever raises `largest`, so the caller sets its start values and can run over many
        // vertices.
        largest[i] = std::max(largest[i], std::fabs(out[i]));
    }
}

void EncodeComponent(const Z6VertexComponent& component, const float* values, const float* scale, uint8_t* vertex)
{
    uint8_t* target = vertex + component.mOffset;
    // Reads three values and three scales regardless of the component's count.
    if (component.mType == eVTypePacked3) {
        Store<uint32_t>(target, PackVector3(values, scale));
        return;
    }
    const uint32_t elementSize = GetVertexElementSize(component.mType);
    const uint32_t count = std::min<uint32_t>(component.mCount, 4);
    for (uint32_t i = 0; i < count; ++i)
        EncodeElement(component.mType, values[i], scale[i], target + i * elementSize);
}

} // namespace VertexElementCodec
