#pragma once

#include <cstdint>

#include "core/math/Quaternion.h"

// Rotations squeezed into 32 or 64 bits, the storage format of animation keys: the
// bit layouts, scale factors and truncations are fixed by the files that hold them.
//
// 32-bit code: bits 0-2 the signs of x, y, z; bits 3-13 the w index i (0 = identity);
// bits 14-31 the direction index N = p² + k (pitch row p 0..510, yaw step k 0..2p).
// 64-bit code: bits 0-3 the signs of x, y, z, w; bits 4-15 the w index; bits 16-47 the
// direction index with pitch rows 0..65534; bits 48-63 zero.
struct CompressedQuaternion {
    // Normalises q in place (q keeps the normalised value) and returns its code; q
    // and -q give the same code. A quaternion holding NaN or infinity encodes as the
    // identity.
    static uint32_t Encode(Quaternion& q);
    static void Decode(Quaternion& q, uint32_t code);

    // Keeps the sign of every component, w included; q is not changed.
    static uint64_t EncodeWide(const Quaternion& q);
    static void DecodeWide(Quaternion& q, uint32_t low, uint32_t high);
    static void DecodeWide(Quaternion& q, uint64_t code)
    {
        DecodeWide(q, static_cast<uint32_t>(code), static_cast<uint32_t>(code >> 32));
    }
};
