#pragma once

#include <cstdint>

// Fixed-function pipeline states set with GfxDevice::SetRenderState. The ids
// are ours (nothing stores them); the values of the enumerations below are
// the ones effect files and render-state blocks store, so they keep their
// numbers. A state takes a 32-bit value: a bool (0 or 1), one of the value
// enumerations, a mask, a reference byte, an ARGB colour or the bits of a float.
enum GfxRenderState : uint8_t {
    eRenderZEnable,                  // bool
    eRenderZWriteEnable,             // bool
    eRenderZFunc,                    // GfxCompare
    eRenderCullMode,                 // GfxCull
    eRenderAlphaTestEnable,          // bool
    eRenderAlphaFunc,                // GfxCompare
    eRenderAlphaRef,                 // 0..255
    eRenderAlphaBlendEnable,         // bool
    eRenderBlendOp,                  // GfxBlendOp
    eRenderSrcBlend,                 // GfxBlend
    eRenderDestBlend,                // GfxBlend
    eRenderColorWriteEnable,         // GfxColorWrite bits
    eRenderSeparateAlphaBlendEnable, // bool
    eRenderBlendOpAlpha,             // GfxBlendOp
    eRenderSrcBlendAlpha,            // GfxBlend
    eRenderDestBlendAlpha,           // GfxBlend
    eRenderStencilEnable,            // bool
    eRenderStencilFail,              // GfxStencilOp
    eRenderStencilZFail,             // GfxStencilOp
    eRenderStencilPass,              // GfxStencilOp
    eRenderStencilFunc,              // GfxCompare
    eRenderStencilRef,               // any
    eRenderStencilMask,              // any
    eRenderStencilWriteMask,         // any
    // Float bits. Depth units are those of a depth range of 0..1 (a bias of
    // 1/2^24 moves one step of a 24-bit depth buffer); the slope scale
    // multiplies the polygon's depth slope.
    eRenderDepthBias,
    eRenderSlopeScaleDepthBias,
    eRenderScissorTestEnable, // bool; the rectangle of SetScissorRect
    eRenderSRGBWriteEnable,   // bool: linear colours are encoded when written
    eRenderLighting,          // bool: fixed-function lighting of draws without shaders
    // Fixed-function fog of draws whose pixel shader does not fog itself
    // (backends without it emulate it in their shaders).
    eRenderFogEnable, // bool
    eRenderFogColor,  // ARGB
    eRenderStateCount
};

enum GfxCompare : uint32_t {
    eCompareNever = 1,
    eCompareLess = 2,
    eCompareEqual = 3,
    eCompareLessEqual = 4,
    eCompareGreater = 5,
    eCompareNotEqual = 6,
    eCompareGreaterEqual = 7,
    eCompareAlways = 8,
};

enum GfxBlend : uint32_t {
    eBlendZero = 1,
    eBlendOne = 2,
    eBlendSrcColor = 3,
    eBlendInvSrcColor = 4,
    eBlendSrcAlpha = 5,
    eBlendInvSrcAlpha = 6,
    eBlendDestAlpha = 7,
    eBlendInvDestAlpha = 8,
    eBlendDestColor = 9,
    eBlendInvDestColor = 10,
    eBlendSrcAlphaSat = 11,
    eBlendBothSrcAlpha = 12,
    eBlendBothInvSrcAlpha = 13,
    eBlendBlendFactor = 14,
    eBlendInvBlendFactor = 15,
};

enum GfxBlendOp : uint32_t {
    eBlendOpAdd = 1,
    eBlendOpSubtract = 2,
    eBlendOpRevSubtract = 3,
    eBlendOpMin = 4,
    eBlendOpMax = 5,
};

// Which winding is culled; the front face is the clockwise one on screen.
enum GfxCull : uint32_t {
    eCullNone = 1,
    eCullClockwise = 2,
    eCullCounterClockwise = 3,
};

enum GfxStencilOp : uint32_t {
    eStencilKeep = 1,
    eStencilZero = 2,
    eStencilReplace = 3,
    eStencilIncrSat = 4,
    eStencilDecrSat = 5,
    eStencilInvert = 6,
    eStencilIncr = 7,
    eStencilDecr = 8,
};

enum GfxColorWrite : uint32_t {
    eColorWriteRed = 1,
    eColorWriteGreen = 2,
    eColorWriteBlue = 4,
    eColorWriteAlpha = 8,
};

// The value a state has on a new device and after every Reset.
uint32_t GfxDefaultRenderStateValue(GfxRenderState state);
// Whether `value` is one the state accepts; SetRenderState refuses the others
// with eResultInvalidCall and keeps the state as it was.
bool GfxIsValidRenderStateValue(GfxRenderState state, uint32_t value);
// Whether the state's value is the bits of a float.
bool GfxIsFloatRenderState(GfxRenderState state);
// "ZEnable", "CullMode", ...; "?" for an id out of range.
const char* GfxRenderStateName(GfxRenderState state);
