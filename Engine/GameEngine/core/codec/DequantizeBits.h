#pragma once

#include <cstdint>

// A field of `bits` bits (0 to 32) back to a float in [min, max]: all ones is
// exactly max (a field of no bits reads as all ones), 0 exactly min, anything
// between min + (max - min) x value / (2^bits - 1), clamped. Packed vertex
// streams and bit-packed key curves quantise their ranges and scales this way.
float DequantizeBits(uint32_t value, uint32_t bits, float min, float max);

// A signed delta from a field of `bits` bits: -scale + 2 scale x value /
// (2^bits - 1); a field of no bits gives 0.
float DequantizeSymmetric(uint32_t value, uint32_t bits, float scale);
