/*
 * Rebuilds vertex positions by adding decoded deltas to a running value, while VertexKeyReader
 * walks the header and runs and calls back once per vertex.
 */
#include "core/codec/DecodeVertexKeys.h"

#include <cstring>

#include "core/codec/BitBuffer.h"
#include "core/codec/VertexKeyReader.h"

bool DecodeVertexKeys(void* out, uint32_t vertexCount, uint32_t outStride, BitBuffer& bits)
{
    VertexKeyReader reader(bits, 3);
    auto* target = static_cast<uint8_t*>(out);
    // Kept outside the callback because the sum continues across runs; a new run changes scale and
    // widths but does not restart the value.
    float value[3] = {0.0f, 0.0f, 0.0f};
    return reader.ForEachVertex(vertexCount, [&](uint32_t i, const VertexKeyReader::Run& run) {
        if (!reader.ReadFlag()) {
            float delta[3];
            if (!reader.ReadDeltas(run, delta))
                return false;
            for (int axis = 0; axis < 3; ++axis)
                value[axis] += delta[axis];
        }
        // A vertex whose bits run out is not written.
        if (reader.IsBad())
            return false;
        std::memcpy(target + size_t(i) * outStride, value, sizeof(value));
        return true;
    });
}
