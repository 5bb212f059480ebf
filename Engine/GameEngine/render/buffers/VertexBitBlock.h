#pragma once

#include <cstdint>
#include <vector>

class MetaStream;

// The bit stream of a compressed vertex or index block: a u32 byte count and
// that many bytes, read LSB first through a BitBuffer.
namespace VertexBitBlock {

// Larger blocks are refused, whatever the stream holds: a BitBuffer counts
// its bits in 32 bits.
constexpr uint32_t kMaxBytes = 256u << 20;

// Reads the count and the bytes into `bytes`. False, with the stream marked
// failed, when the count exceeds the bytes left in the stream (or
// kMaxBytes) or the read comes up short; nothing is allocated first.
bool Read(MetaStream& stream, std::vector<uint8_t>& bytes);
// Reads `size` bytes of a header field; false, stream failed, when short.
bool ReadField(MetaStream& stream, void* field, int size);

} // namespace VertexBitBlock
