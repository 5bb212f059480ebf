/*
 * Answers three questions about a sampler state: its default, whether a value may be set, and its
 * name. Defaults and names come from one table indexed by the state's id, while the validity rules
 * are a switch of their own, so a new state needs an entry in both.
 */
#include "Platform/gfx/GfxSamplerState.h"

#include <bit>
#include <cmath>

namespace {

struct StateInfo {
    const char* mpName;
    uint32_t mDefault;
};

// Entries stand in enum order, since the id is the index.
constexpr StateInfo kStates[eSamplerStateCount] = {
    {"AddressU", eAddressWrap},  {"AddressV", eAddressWrap},  {"AddressW", eAddressWrap}, {"BorderColor", 0},
    {"MagFilter", eFilterPoint}, {"MinFilter", eFilterPoint}, {"MipFilter", eFilterNone}, {"MipMapLodBias", 0},
    {"MaxMipLevel", 0},          {"MaxAnisotropy", 1},        {"SRGBTexture", 0},
};

} // namespace

uint32_t GfxDefaultSamplerStateValue(GfxSamplerState state)
{
    return state < eSamplerStateCount ? kStates[state].mDefault : 0;
}

bool GfxIsValidSamplerStateValue(GfxSamplerState state, uint32_t value)
{
    switch (state) {
    case eSamplerAddressU:
    case eSamplerAddressV:
    case eSamplerAddressW: return value >= eAddressWrap && value <= eAddressBorder;
    case eSamplerMagFilter:
    case eSamplerMinFilter: return value >= eFilterPoint && value <= eFilterAnisotropic;
    case eSamplerMipFilter: return value <= eFilterLinear;
    // The value is a float's bits: 0x7F800000, infinity, is refused, as is NaN.
    case eSamplerMipMapLodBias: return std::isfinite(std::bit_cast<float>(value));
    // Only the lower bound is checked here.
    case eSamplerMaxAnisotropy: return value >= 1;
    case eSamplerSRGBTexture: return value <= 1;
    case eSamplerBorderColor:
    case eSamplerMaxMipLevel: return true;
    case eSamplerStateCount: break;
    }
    return false;
}

const char* GfxSamplerStateName(GfxSamplerState state)
{
    return state < eSamplerStateCount ? kStates[state].mpName : "?";
}
