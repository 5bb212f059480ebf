#pragma once

#include <cstdint>
#include <vector>

class MetaStream;

// Compressed 16-bit indices: the first index (u16), then a bit block (u32
// byte count, bytes) of runs: 4 bits of delta width w, 7 bits of run length
// n, then n entries of a sign bit and w bits of magnitude; each index is the
// previous one plus the magnitude, or minus it when the sign bit is set.
struct CompressedIndexStream {
    uint16_t mFirst = 0;
    std::vector<uint8_t> mBits;

    // False, with the stream marked failed, when short or the byte count
    // passes the bytes left.
    bool Read(MetaStream& stream);
    // At most the indices these bits can hold: the first plus one per bit.
    uint64_t MaxIndices() const { return uint64_t(mBits.size()) * 8 + 1; }
};

// Writes `count` indices; false when the bits end early or a run goes past
// the last index. Arithmetic wraps at 16 bits.
bool DecodeIndexStream(const CompressedIndexStream& stream, uint32_t count, uint16_t* out);
