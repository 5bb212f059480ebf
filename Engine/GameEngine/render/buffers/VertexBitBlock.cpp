/*
 * Reads length-prefixed byte blocks and fixed-size fields, turning a short read into a failed
 * stream so that callers need only pass the false on.
 */
#include "render/buffers/VertexBitBlock.h"

#include "meta/MetaStream.h"

namespace VertexBitBlock {

bool ReadField(MetaStream& stream, void* field, int size)
{
    if (stream.ReadData(field, size) == size)
        return true;
    stream.SetFailed();
    return false;
}

bool Read(MetaStream& stream, std::vector<uint8_t>& bytes)
{
    uint32_t count = 0;
    if (!ReadField(stream, &count, sizeof(count)))
        return false;
    // Compared in 64 bits before the resize, so a corrupt count cannot cause a huge allocation.
    if (count > kMaxBytes || int64_t(count) > stream.GetBytesLeftInBlock()) {
        stream.SetFailed();
        return false;
    }
    bytes.resize(count);
    return ReadField(stream, bytes.data(), int(count));
}

} // namespace VertexBitBlock
