/*
 * Rebuilds a list of 16-bit indices from delta-coded runs: Read takes the first index and the bit
 * block from the stream, and DecodeIndexStream then walks the runs up to a count the caller must
 * supply, as the block stores none.
 */
#include "render/buffers/CompressedIndexStream.h"

#include "core/codec/BitBuffer.h"
#include "render/buffers/VertexBitBlock.h"

bool CompressedIndexStream::Read(MetaStream& stream)
{
    return VertexBitBlock::ReadField(stream, &mFirst, sizeof(mFirst)) && VertexBitBlock::Read(stream, mBits);
}

bool DecodeIndexStream(const CompressedIndexStream& stream, uint32_t count, uint16_t* out)
{
    if (count == 0)
        return true;
    BitBuffer bits;
    bits.SetBuffer(const_cast<uint8_t*>(stream.mBits.data()), uint32_t(stream.mBits.size()));
    uint16_t index = stream.mFirst;
    out[0] = index;
    uint32_t written = 1;
    while (written < count) {
        // Past the end every field reads 0: a run of length 0 would spin.
        if (bits.IsPastEnd())
            return false;
        const uint32_t width = bits.Read(4);
        const uint32_t length = bits.Read(7);
        if (length > count - written)
            return false;
        for (uint32_t i = 0; i < length; ++i) {
            const bool negative = bits.ReadBit() != 0;
            const uint16_t magnitude = uint16_t(bits.Read(width));
            // With index 5, a set sign bit and magnitude 9, the cast wraps -4 to 65532.
            index = negative ? uint16_t(index - magnitude) : uint16_t(index + magnitude);
            out[written++] = index;
        }
    }
    // Catches a last run whose own fields ran over the end and were read as 0.
    return !bits.IsPastEnd();
}
