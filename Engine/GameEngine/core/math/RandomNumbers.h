#pragma once

#include <cstdint>

// The engine's pseudo-random numbers: a linear congruential generator with
// one 32-bit seed per thread (1 until seeded), drawing integers from 0 to
// kMax. Script random numbers, Lua's math.random and the random voice choice
// all draw from it, so one seed reproduces a whole run.
namespace RandomNumbers {

constexpr int kMax = 0x7FFF;

void Seed(uint32_t seed);
// seed := seed * 214013 + 2531011 (mod 2^32); answers (seed >> 16) & 0x7FFF.
int Draw();

} // namespace RandomNumbers
