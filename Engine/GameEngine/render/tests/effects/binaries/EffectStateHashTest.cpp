#include <gtest/gtest.h>

#include <cstdint>

#include "render/effects/binaries/EffectStateHash.h"

// The 32-bit FNV-1 hash of the tables as the effect manager's description
// gives them, worked out from those tables alone (not from the engine's):
// the value 2; per effect type 0-70 its source file name (signed bytes, the
// screen passes under "ScreenSpaceFX\"), its allowed effect and variance
// features and its lowest quality; per parameter id 0-228 its name and type
// code (1 float, 2 float4, 3 float4x4, 4 texture); the nine pairs of the
// array-count table (8 and 66, kind 7 8 and 84, kind 8 1 and 66); the eight
// parameter groups as eight words each; the widths of the 27 render-state
// fields. Saved effect binaries carry this value, so it moves with any entry.
TEST(EffectStateHashTest, TheHashOfTheTables)
{
    EXPECT_EQ(ComputeEffectStateHash(), 0x0FCF3E4Fu);
}
