#pragma once

#include <cstdint>

#include "render/effects/Z6EffectParameters.h"

class Z6Effect;

// One of a render instance's per-draw parameter blocks (matrices, skinning,
// material, textures, lights, ...), as the effect applies it: the hash of
// its values, which lets the effect skip a block equal to the one it applied
// last in the slot, and the writes of its values.
class EffectParameterBlock {
public:
    virtual ~EffectParameterBlock() = default;

    // Writes what `parameters` (the pass's) asks of the block into `effect`;
    // `previous` is the block the slot applied before, or null.
    virtual void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
                       const EffectParameterBlock* previous) const = 0;

    uint32_t mHash = 0;
};
