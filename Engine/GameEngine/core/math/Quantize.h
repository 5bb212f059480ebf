#pragma once

#include <cstdint>

// Finite and of magnitude below 1e30: the guard in front of every quantizer.
bool IsValidFloat(float f);

// A float within [min, max] (the bounds may come in either order) as an N-bit code,
// rounded toward zero. Values outside the range are clamped; a value that fails
// IsValidFloat gives 0.
int32_t QuantizeFloat(float value, uint32_t bits, float min, float max);
// The low N bits of code back to a float in [min, max].
float DequantizeFloat(uint32_t code, uint32_t bits, float min, float max);

// A 16-bit fixed-point value: bit 15 the sign (negative values in two's complement
// of their magnitude), the low fractionBits bits the fraction.
float FixedToFloat(uint32_t value, uint32_t fractionBits);

// Returns its argument unchanged (a pass-through conversion slot).
float FloatIdentity(float f);
