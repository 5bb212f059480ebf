#pragma once

#include <cstdint>

// The 32-bit FNV-1 step the renderer's hashes are built from: multiply by the
// prime, then exclusive-or the value in.
constexpr uint32_t kFnv1OffsetBasis = 0x811C9DC5u;
constexpr uint32_t kFnv1Prime = 16777619u;

constexpr void Fnv1Fold(uint32_t& hash, uint32_t value)
{
    hash = (hash * kFnv1Prime) ^ value;
}
