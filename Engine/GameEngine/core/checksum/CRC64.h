#pragma once

#include <cstddef>
#include <cstdint>

// CRC-64 with the ECMA-182 polynomial 0x42F0E1EBA9EA3693, non-reflected (most
// significant bit first), no inversions; continues from `start`.

// Over the zero-terminated text (null gives `start`).
uint64_t CRC64(uint64_t start, const char* text);
// Over exactly `length` bytes, zero bytes included (null gives `start`).
uint64_t CRC64(uint64_t start, const void* buffer, size_t length);
// Over `length` bytes with the ASCII capitals lowered first: the name key.
uint64_t CRC64Lowered(uint64_t start, const void* buffer, size_t length);
