#pragma once

#include <cstdint>

class Z6Effect;
class Z6EffectParameters;

// What a render instance and its effect read of one of its effect parameter
// blocks: the hash of the block's values (the full order compares it, and the
// effect skips a block equal to the one it applied last in the slot), its
// feature flags (ORed into the instance's flags), and the writes of its
// values. The effect parameter interfaces derive from it.
class RenderInstParameterBlock {
public:
    virtual ~RenderInstParameterBlock() = default;

    // Writes what `parameters` (the pass's) asks of the block into `effect`;
    // `previous` is the block the slot applied before in this pass, or null.
    // The empty block writes nothing.
    virtual void Apply(Z6Effect& /*effect*/, const Z6EffectParameters& /*parameters*/,
                       const RenderInstParameterBlock* /*previous*/) const
    {
    }

    uint32_t mHash = 0;
    uint32_t mFlags = 0;

    // The block every null slot points to after ResolveDefaults: no values,
    // no flags.
    static RenderInstParameterBlock& GetEmpty();
};
