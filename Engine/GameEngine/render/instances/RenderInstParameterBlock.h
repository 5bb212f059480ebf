#pragma once

#include <cstdint>

// What a render instance reads of one of its effect parameter blocks: the
// hash of the block's values (the full order compares it) and its feature
// flags (ORed into the instance's flags). The effect parameter interfaces
// derive from it.
class RenderInstParameterBlock {
public:
    virtual ~RenderInstParameterBlock() = default;

    uint32_t mHash = 0;
    uint32_t mFlags = 0;

    // The block every null slot points to after ResolveDefaults: no values,
    // no flags.
    static RenderInstParameterBlock& GetEmpty();
};
