#pragma once

#include <cstdint>

#include "render/states/Z6RenderStateBlock.h"

class GfxDevice;

// The engine's one render device and the state that belongs to it: a set of
// statics, no instances. Main thread only. Device creation, reset and present
// fill this in later; what is here is what the state blocks need.
class RenderDevice {
public:
    // Blend modes of materials and render objects (Z6RenderStateBlock::SetBlendMode).
    enum BlendMode : int {
        kBlendNormal = 0,
        kBlendAlpha = 1,
        kBlendAlphaAlphaTest = 2,
        kBlendAlphaTest = 3,
        kBlendInvAlphaTest = 4,
        kBlendAdd = 5,
        kBlendMultiply = 6,
        kBlendInvMultiply = 7,
        kBlendAlphaAdd = 8,
        kBlendAlphaSubtract = 9,
        kBlendModeCount
    };

    // The device, holding one reference (taken at creation, dropped at
    // shutdown); null before creation. Tests put a device of theirs here.
    static inline GfxDevice* sDevice = nullptr;

    // The block every render instance starts from, and the block that stands
    // for "unknown": the device-state cache holds it after a device creation
    // or reset, so that the next block applied sets every state.
    static inline Z6RenderStateBlock sDefaultRenderStateBlock = Z6RenderStateBlock::MakeDefault();
    static inline Z6RenderStateBlock sUnknownRenderStateBlock = Z6RenderStateBlock::MakeAllOnes();
    // The block applied last (the device-state cache).
    static inline Z6RenderStateBlock sRenderStateCache = Z6RenderStateBlock::MakeAllOnes();

    // Sends the states whose fields differ from the cache (all of them when
    // the cache is unknown) and makes `block` the cache; a block equal to the
    // cache costs three comparisons and no device call. Nothing without a device.
    static void SetRenderStateBlock(const Z6RenderStateBlock& block)
    {
        // Inline for the common case: the block already in the device.
        if (block == sRenderStateCache && !(sRenderStateCache == sUnknownRenderStateBlock))
            return;
        ApplyRenderStateBlock(block);
    }
    // Applies the cache with one field changed (the default block when the
    // cache is unknown, so no unset field reaches the device).
    static void SetSingleRenderState(int field, uint32_t value);
    // Device creation and reset: the next block sets every state.
    static void InvalidateRenderStateCache() { sRenderStateCache = sUnknownRenderStateBlock; }

private:
    static void ApplyRenderStateBlock(const Z6RenderStateBlock& block);
};
