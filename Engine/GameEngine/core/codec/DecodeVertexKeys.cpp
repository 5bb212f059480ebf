#include "core/codec/DecodeVertexKeys.h"

#include <cstring>

#include "core/codec/BitBuffer.h"
#include "core/codec/DequantizeBits.h"

bool DecodeVertexKeys(void* out, uint32_t vertexCount, uint32_t outStride, BitBuffer& bits)
{
    const uint32_t scaleBits = bits.Read(4);
    uint32_t widthBits[3];
    for (uint32_t& width : widthBits)
        width = bits.Read(3);
    const uint32_t runBits = bits.Read(4);
    const float minScale = bits.ReadFloat();
    const float maxScale = bits.ReadFloat();
    auto* target = static_cast<uint8_t*>(out);
    float value[3] = {0.0f, 0.0f, 0.0f};
    uint32_t written = 0;
    while (written < vertexCount) {
        // Past the end every field reads 0: a run of length 0 would spin.
        if (bits.IsPastEnd())
            return false;
        const float scale =
            bits.ReadBit() ? DequantizeBits(bits.Read(scaleBits), scaleBits, minScale, maxScale) : bits.ReadFloat();
        uint32_t widths[3];
        for (int axis = 0; axis < 3; ++axis)
            widths[axis] = bits.Read(widthBits[axis]);
        const uint32_t run = bits.Read(runBits);
        if (widths[0] > 32 || widths[1] > 32 || widths[2] > 32 || run > vertexCount - written)
            return false;
        for (uint32_t i = 0; i < run; ++i, ++written) {
            if (!bits.ReadBit())
                for (int axis = 0; axis < 3; ++axis)
                    value[axis] += DequantizeSymmetric(bits.Read(widths[axis]), widths[axis], scale);
            std::memcpy(target + size_t(written) * outStride, value, sizeof(value));
        }
    }
    return !bits.IsPastEnd();
}
