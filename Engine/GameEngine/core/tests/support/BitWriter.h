#pragma once

#include <bit>
#include <cstdint>
#include <vector>

// Tests' writer of LSB-first bit streams, the order BitBuffer reads: bit k of
// a field goes to stream bit p + k, bit (p + k) mod 8 of byte (p + k) / 8.
// Written from the format, sharing nothing with the readers.
namespace core_test {

class BitWriter {
public:
    // The low n bits of value; bits past 32 are zeros.
    void Write(uint32_t value, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k, ++mBits) {
            if (mBits % 8 == 0)
                mBytes.push_back(0);
            if (k < 32 && ((value >> k) & 1u))
                mBytes.back() |= uint8_t(1u << (mBits % 8));
        }
    }
    void WriteFloat(float value) { Write(std::bit_cast<uint32_t>(value), 32); }

    uint32_t GetBitCount() const { return mBits; }
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }
    // Padded with zeros to whole 32-bit words, as word-grained streams store them.
    std::vector<uint8_t> GetWordBytes() const
    {
        std::vector<uint8_t> bytes = mBytes;
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        return bytes;
    }

private:
    std::vector<uint8_t> mBytes;
    uint32_t mBits = 0;
};

} // namespace core_test
