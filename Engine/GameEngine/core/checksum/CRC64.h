#pragma once

#include <cstddef>
#include <cstdint>

// CRC-64 with the ECMA-182 polynomial 0x42F0E1EBA9EA3693, non-reflected (most
// significant bit first), no inversions; continues from `start`. Computed by
// carry-less multiplication where the processor has it (chosen at start-up),
// otherwise by slicing tables; both give the same values.

inline constexpr uint64_t kCRC64Polynomial = 0x42F0E1EBA9EA3693ull;

// Over the zero-terminated text (null gives `start`).
uint64_t CRC64(uint64_t start, const char* text);
// Over exactly `length` bytes, zero bytes included (null gives `start`).
uint64_t CRC64(uint64_t start, const void* buffer, size_t length);
// Over `length` bytes with the ASCII capitals lowered first: the name key.
uint64_t CRC64Lowered(uint64_t start, const void* buffer, size_t length);
// Over the zero-terminated text with the capitals lowered, in one pass (null
// gives `start`). May read past the terminator within its 16-byte block,
// never into another page.
uint64_t CRC64LoweredText(uint64_t start, const char* text);

// One byte, bit by bit: the definition, for names hashed while compiling.
constexpr uint64_t CRC64Byte(uint64_t crc, unsigned char byte)
{
    crc ^= static_cast<uint64_t>(byte) << 56;
    for (int i = 0; i < 8; ++i)
        crc = (crc & (1ull << 63)) ? (crc << 1) ^ kCRC64Polynomial : crc << 1;
    return crc;
}

// CRC64LoweredText in a constant expression.
constexpr uint64_t CRC64LoweredConstant(uint64_t start, const char* text)
{
    if (!text)
        return start;
    for (; *text; ++text) {
        const auto c = static_cast<unsigned char>(*text);
        start = CRC64Byte(start, c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return start;
}

// The two methods, side by side, for tests and benchmarks.
enum class CRC64Method { eTables, eCarrylessMultiply };
// True when this processor can run eCarrylessMultiply (and CRC64 uses it).
bool CRC64HasCarrylessMultiply();
uint64_t CRC64With(CRC64Method method, uint64_t start, const void* buffer, size_t length, bool lowered);
uint64_t CRC64LoweredTextWith(CRC64Method method, uint64_t start, const char* text);
