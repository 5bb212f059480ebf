/*
 * One table, indexed by render state id, holds the name, value kind and default of each state, and
 * the four functions answer from it. Each compares the id with eRenderStateCount before indexing,
 * so an id out of range gets 0, false or "?" instead of a read past the table.
 */
#include "Platform/gfx/GfxRenderState.h"

#include <bit>
#include <cmath>

namespace {

enum ValueKind : uint8_t {
    eBool,
    eCompareValue,
    eBlendValue,
    eBlendOpValue,
    eCullValue,
    eStencilOpValue,
    eMask4,
    eByte,
    eAny,
    eFloat
};

struct StateInfo {
    const char* mpName;
    ValueKind mKind;
    // Raw 32 bits as the state takes them; for eFloat, 0 is also the bits of 0.0f.
    uint32_t mDefault;
};

// Rows must keep the order of GfxRenderState, since the id is the index. A missing last row would
// still compile and be zero-filled, giving a null name, kind eBool and default 0.
constexpr StateInfo kStates[eRenderStateCount] = {
    {"ZEnable", eBool, 1},
    {"ZWriteEnable", eBool, 1},
    {"ZFunc", eCompareValue, eCompareLessEqual},
    {"CullMode", eCullValue, eCullCounterClockwise},
    {"AlphaTestEnable", eBool, 0},
    {"AlphaFunc", eCompareValue, eCompareAlways},
    {"AlphaRef", eByte, 0},
    {"AlphaBlendEnable", eBool, 0},
    {"BlendOp", eBlendOpValue, eBlendOpAdd},
    {"SrcBlend", eBlendValue, eBlendOne},
    {"DestBlend", eBlendValue, eBlendZero},
    {"ColorWriteEnable", eMask4, 0xF},
    {"SeparateAlphaBlendEnable", eBool, 0},
    {"BlendOpAlpha", eBlendOpValue, eBlendOpAdd},
    {"SrcBlendAlpha", eBlendValue, eBlendOne},
    {"DestBlendAlpha", eBlendValue, eBlendZero},
    {"StencilEnable", eBool, 0},
    {"StencilFail", eStencilOpValue, eStencilKeep},
    {"StencilZFail", eStencilOpValue, eStencilKeep},
    {"StencilPass", eStencilOpValue, eStencilKeep},
    {"StencilFunc", eCompareValue, eCompareAlways},
    {"StencilRef", eAny, 0},
    {"StencilMask", eAny, 0xFFFFFFFF},
    {"StencilWriteMask", eAny, 0xFFFFFFFF},
    {"DepthBias", eFloat, 0},
    {"SlopeScaleDepthBias", eFloat, 0},
    {"ScissorTestEnable", eBool, 0},
    {"SRGBWriteEnable", eBool, 0},
    {"Lighting", eBool, 1},
    {"FogEnable", eBool, 0},
    {"FogColor", eAny, 0},
};

} // namespace

uint32_t GfxDefaultRenderStateValue(GfxRenderState state)
{
    return state < eRenderStateCount ? kStates[state].mDefault : 0;
}

bool GfxIsValidRenderStateValue(GfxRenderState state, uint32_t value)
{
    if (state >= eRenderStateCount)
        return false;
    switch (kStates[state].mKind) {
    case eBool: return value <= 1;
    // The value enumerations start at 1 and have no gaps, so two bounds suffice and 0 is refused.
    case eCompareValue: return value >= eCompareNever && value <= eCompareAlways;
    case eBlendValue: return value >= eBlendZero && value <= eBlendInvBlendFactor;
    case eBlendOpValue: return value >= eBlendOpAdd && value <= eBlendOpMax;
    case eCullValue: return value >= eCullNone && value <= eCullCounterClockwise;
    case eStencilOpValue: return value >= eStencilKeep && value <= eStencilDecr;
    case eMask4: return value <= 0xF;
    case eByte: return value <= 0xFF;
    case eAny: return true;
    // Reads the bits as a float and refuses infinities and NaNs: 0x3F800000 is 1.0 and passes,
    // 0x7F800000 is infinity and fails.
    case eFloat: return std::isfinite(std::bit_cast<float>(value));
    }
    return false;
}

bool GfxIsFloatRenderState(GfxRenderState state)
{
    return state < eRenderStateCount && kStates[state].mKind == eFloat;
}

const char* GfxRenderStateName(GfxRenderState state)
{
    return state < eRenderStateCount ? kStates[state].mpName : "?";
}
