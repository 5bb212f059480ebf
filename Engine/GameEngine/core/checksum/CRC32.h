#pragma once

#include <cstddef>
#include <cstdint>

// Standard reflected CRC-32 (polynomial 0xEDB88320) continued from `start`:
// CRC32(CRC32(0, a), b) == CRC32(0, a followed by b). A null data pointer gives 0.
uint32_t CRC32(uint32_t start, const void* data, size_t length);

// Same CRC with ASCII capitals lowered before they enter it.
uint32_t CRC32Lowered(uint32_t start, const void* data, size_t length);

// A hash over 32-bit words on the CRC-32 table, without inversions.
uint32_t CRC32Words(uint32_t start, const uint32_t* words, size_t count);

// The byte-wise table: entry 1 is 0x77073096.
const uint32_t* GetCRC32Table();
