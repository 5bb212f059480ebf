#pragma once

#include <cstdint>

// Reads bit fields, least significant bit first, from a byte buffer. Bit p is
// bit (p mod 32) of the little-endian word p / 32. Reads never touch memory past
// the buffer: bits beyond its end read as 0.
class BitBuffer {
public:
    BitBuffer() = default;
    ~BitBuffer();
    BitBuffer(const BitBuffer&) = delete;
    BitBuffer& operator=(const BitBuffer&) = delete;

    // Uses the caller's bytes (not owned). The position is kept unless owned
    // data had to be freed first.
    void SetBuffer(void* data, uint32_t bytes);
    // Owns a zeroed buffer of the given bits (rounded up to whole bytes).
    // Answers false when the memory cannot be had (the buffer is then empty).
    bool Allocate(uint32_t bits);
    bool AllocateBytes(uint32_t bytes) { return Allocate(8 * bytes); }

    void SetPosition(uint32_t bit) { mPosition = bit; }
    uint32_t GetPosition() const { return mPosition; }
    uint32_t GetSize() const { return mSize; }
    const uint8_t* GetData() const { return mpData; }

    // n bits (1 to 32) at a position; the buffer's own position is not used.
    uint32_t ReadBits(uint32_t position, uint32_t n) const;
    // The bit at the buffer's position; the position advances by one.
    uint32_t ReadBit();
    // n bits (0 to 32; 0 reads nothing and gives 0) at the buffer's position,
    // which advances by n.
    uint32_t Read(uint32_t n)
    {
        const uint32_t value = ReadBits(mPosition, n);
        mPosition += n;
        return value;
    }
    // True once a read has gone past the last bit (those bits read as 0).
    bool IsPastEnd() const { return mPosition > mSize; }
    // 32 bits at the position as an IEEE single; the position advances by 32.
    float ReadFloat();
    // count fields of widths[k] bits (0 to 32; 0 stores 0) from a position;
    // answers the position after the last field.
    uint32_t ReadFields(uint32_t position, uint32_t* out, const unsigned char* widths, uint32_t count) const;

private:
    void Free();
    uint32_t Word(uint32_t index) const;

    uint8_t* mpData = nullptr;
    uint32_t mSize = 0;     // bits
    uint32_t mPosition = 0; // bits
    uint32_t mBytes = 0;
    bool mbOwned = false;
};
