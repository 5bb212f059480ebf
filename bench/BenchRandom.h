#pragma once

#include <cstdint>

#include "core/math/Quaternion.h"

// Repeatable inputs for the benchmarks: a linear congruential sequence and
// the values drawn from it.
namespace bench_random {

inline uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline float RandomFloat(uint32_t& state, float lo, float hi)
{
    return lo + (hi - lo) * static_cast<float>(NextRandom(state) & 0xFFFF) / 65535.0f;
}

inline Quaternion RandomRotation(uint32_t& state)
{
    Quaternion q(RandomFloat(state, -1, 1), RandomFloat(state, -1, 1), RandomFloat(state, -1, 1),
                 RandomFloat(state, -1, 1));
    return q.Normalize();
}

} // namespace bench_random
