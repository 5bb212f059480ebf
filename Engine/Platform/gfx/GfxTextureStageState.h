#pragma once

#include <cstdint>

// How draws without a pixel shader combine their texture stages (the
// fixed-function path of overlay and debug draws), set with
// GfxDevice::SetTextureStageState for stages 0..kGfxSamplerStages-1.
enum GfxTextureStageState : uint8_t {
    eStageColorOp,   // GfxTextureOp
    eStageColorArg1, // GfxTextureArg
    eStageColorArg2, // GfxTextureArg
    eStageAlphaOp,   // GfxTextureOp
    eStageAlphaArg1, // GfxTextureArg
    eStageAlphaArg2, // GfxTextureArg
    eStageTexCoordIndex,
    eStageStateCount
};

enum GfxTextureOp : uint32_t {
    eTextureOpDisable = 1,
    eTextureOpSelectArg1 = 2,
    eTextureOpSelectArg2 = 3,
    eTextureOpModulate = 4,
    eTextureOpModulate2X = 5,
    eTextureOpAdd = 7,
    eTextureOpModulateAlphaAddColor = 17, // arg1 + arg1.alpha * arg2, arg1's alpha
};

enum GfxTextureArg : uint32_t {
    eTextureArgDiffuse = 0, // the vertex colour
    eTextureArgCurrent = 1, // the previous stage's result
    eTextureArgTexture = 2,
};

// Stage 0 modulates texture and vertex colour and takes the texture's alpha;
// later stages are disabled; each stage reads the coordinates of its number.
uint32_t GfxDefaultTextureStageValue(uint32_t stage, GfxTextureStageState state);
bool GfxIsValidTextureStageValue(GfxTextureStageState state, uint32_t value);
const char* GfxTextureStageStateName(GfxTextureStageState state);
