/*
 * Loads bytes as 32-bit words and cuts bit fields out of them. ReadBits and ReadFields both go
 * through Word, which supplies zeros past the end, so running off the buffer shows only in the
 * position. SetBuffer borrows memory while Allocate owns it, and mbOwned decides whether Free
 * releases anything.
 */
#include "core/codec/BitBuffer.h"

#include <bit>
#include <cstring>

#include "core/memory/Heap.h"

static_assert(std::endian::native == std::endian::little, "word loads assume a little-endian host");

BitBuffer::~BitBuffer()
{
    Free();
}

void BitBuffer::Free()
{
    if (mbOwned) {
        Heap::Free(mpData);
        mpData = nullptr;
        mSize = 0;
        mPosition = 0;
        mBytes = 0;
        mbOwned = false;
    }
}

void BitBuffer::SetBuffer(void* data, uint32_t bytes)
{
    Free();
    mpData = static_cast<uint8_t*>(data);
    mBytes = data ? bytes : 0;
    mSize = mBytes * 8;
    mbOwned = false;
}

// The sum is taken in 64 bits so that a count near 2^32 cannot wrap. Ten bits take 2 bytes but
// mSize stays 10; zero bits succeed with no memory.
bool BitBuffer::Allocate(uint32_t bits)
{
    Free();
    mpData = nullptr;
    mSize = 0;
    mBytes = 0;
    const uint32_t bytes = uint32_t((uint64_t(bits) + 7) / 8);
    if (bytes == 0)
        return true;
    mpData = static_cast<uint8_t*>(Heap::Alloc(bytes));
    if (!mpData)
        return false;
    std::memset(mpData, 0, bytes);
    mbOwned = true;
    mBytes = bytes;
    mSize = bits;
    return true;
}

// The copy allows unaligned data. A partial last word is built bytewise: in a 6-byte buffer, word
// 1 has bytes 4 and 5 in its low half and zeros above.
uint32_t BitBuffer::Word(uint32_t index) const
{
    const uint64_t first = uint64_t(index) * 4;
    if (first + 4 <= mBytes) {
        uint32_t w;
        std::memcpy(&w, mpData + first, 4);
        return w;
    }
    uint32_t w = 0;
    for (uint64_t b = first; b < mBytes && b < first + 4; ++b)
        w |= uint32_t(mpData[b]) << (8 * (b - first));
    return w;
}

static inline uint32_t Mask(uint32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width is a case of its own.
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
}

uint32_t BitBuffer::ReadBits(uint32_t position, uint32_t n) const
{
    if (n == 0)
        return 0;
    if (n > 32)
        n = 32;
    const uint32_t shift = position & 31;
    const uint32_t index = position >> 5;
    // At position 30 with n = 5, low is 2: two bits come from word 0 and three from word 1, moved
    // up by 2.
    const uint32_t low = (32 - shift) < n ? (32 - shift) : n;
    uint32_t value = (Word(index) >> shift) & Mask(low);
    if (n > low)
        value |= (Word(index + 1) & Mask(n - low)) << low;
    return value;
}

uint32_t BitBuffer::ReadBit()
{
    const uint32_t position = mPosition++;
    const uint32_t byte = position >> 3;
    return byte < mBytes ? (mpData[byte] >> (position & 7)) & 1u : 0u;
}

float BitBuffer::ReadFloat()
{
    const uint32_t bits = ReadBits(mPosition, 32);
    mPosition += 32;
    return std::bit_cast<float>(bits);
}

uint32_t BitBuffer::ReadFields(uint32_t position, uint32_t* out, const unsigned char* widths, uint32_t count) const
{
    // Keep the current word between fields instead of reloading it per field.
    uint32_t index = position >> 5;
    uint32_t word = Word(index);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t n = widths[k];
        if (n == 0) {
            out[k] = 0;
            continue;
        }
        if (n > 32)
            n = 32;
        const uint32_t shift = position & 31;
        const uint32_t low = (32 - shift) < n ? (32 - shift) : n;
        uint32_t value = (word >> shift) & Mask(low);
        // Equality counts too: an 8-bit field at shift 24 needs nothing from the next word, but
        // the following field starts there and would otherwise read the old one.
        if (n >= 32 - shift) {
            // The field reaches the end of this word: move on to the next one.
            ++index;
            word = Word(index);
            if (n > low)
                value |= (word & Mask(n - low)) << low;
        }
        out[k] = value;
        position += n;
    }
    return position;
}
