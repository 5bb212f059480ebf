/*
 * Steps the calling thread's own seed, so seeding one thread leaves the others unchanged.
 */
#include "core/math/RandomNumbers.h"

namespace {

thread_local uint32_t tSeed = 1;

} // namespace

void RandomNumbers::Seed(uint32_t seed)
{
    tSeed = seed;
}

int RandomNumbers::Draw()
{
    tSeed = tSeed * 214013u + 2531011u;
    return static_cast<int>((tSeed >> 16) & kMax);
}
