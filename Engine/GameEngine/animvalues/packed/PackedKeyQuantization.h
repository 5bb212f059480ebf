#pragma once

#include <cstdint>

// The quantisation of bit-packed key curves: fields of up to 32 bits turned
// back into floats in single precision, and the scale tables their headers
// index (an index equal to a table's escape means the scale follows as 32
// raw bits instead).
namespace PackedKeyQuantization {

// Widths above this are outside the format.
constexpr uint32_t kMaxFieldWidth = 32;

constexpr int kTimeScaleEscape = 7;
constexpr int kValueScaleEscape = 15;
extern const float kTimeScales[7];
extern const float kVector3Scales[15];
extern const float kQuaternionScales[15];
extern const float kTransformScales[15];

// All ones (also a field of no bits) gives range, 0 gives 0, else
// range x v / (2^n - 1), clamped to [0, range].
float Unit(uint32_t v, uint32_t n, float range);
// A field of no bits gives 0, else -scale + 2 scale x v / (2^n - 1).
float Symmetric(uint32_t v, uint32_t n, float scale);
// The same with the stored reciprocal of 2^n - 1 multiplied in.
float SymmetricByReciprocal(uint32_t v, uint32_t n, float scale, float reciprocal);
// 1 / (2^n - 1), 0 for a field of no bits.
float FieldReciprocal(uint32_t n);
// A key-time step: 0 for no bits; with the delta flag the symmetric rule,
// without it scale x v / (2^n - 1).
float TimeStep(uint32_t v, uint32_t n, float scale, bool delta);

} // namespace PackedKeyQuantization
