/*
 * Gives the fixed-function texture stage states their defaults, their range checks and their
 * names. Only the defaults depend on the stage: the same state can start out differently on stage
 * 0 and on the later ones. An id outside the enum gets 0, false or "?".
 */
#include "Platform/gfx/GfxTextureStageState.h"

uint32_t GfxDefaultTextureStageValue(uint32_t stage, GfxTextureStageState state)
{
    switch (state) {
    case eStageColorOp: return stage == 0 ? eTextureOpModulate : eTextureOpDisable;
    case eStageAlphaOp: return stage == 0 ? eTextureOpSelectArg1 : eTextureOpDisable;
    case eStageColorArg1:
    case eStageAlphaArg1: return eTextureArgTexture;
    case eStageColorArg2:
    case eStageAlphaArg2: return eTextureArgCurrent;
    case eStageTexCoordIndex: return stage;
    case eStageStateCount: break;
    }
    return 0;
}

bool GfxIsValidTextureStageValue(GfxTextureStageState state, uint32_t value)
{
    switch (state) {
    case eStageColorOp:
    case eStageAlphaOp:
        // The operations are listed one by one because their numbers have gaps: a range test from
        // 1 to 17 would let 6 and 8 to 16 through.
        return value == eTextureOpDisable || value == eTextureOpSelectArg1 || value == eTextureOpSelectArg2 ||
               value == eTextureOpModulate || value == eTextureOpModulate2X || value == eTextureOpAdd ||
               value == eTextureOpModulateAlphaAddColor;
    case eStageColorArg1:
    case eStageColorArg2:
    case eStageAlphaArg1:
    case eStageAlphaArg2: return value <= eTextureArgTexture;
    case eStageTexCoordIndex: return value < 8;
    case eStageStateCount: break;
    }
    return false;
}

const char* GfxTextureStageStateName(GfxTextureStageState state)
{
    // Indexed by the state's id, so the order must follow the enum.
    static constexpr const char* kNames[eStageStateCount] = {"ColorOp",   "ColorArg1", "ColorArg2",    "AlphaOp",
                                                             "AlphaArg1", "AlphaArg2", "TexCoordIndex"};
    return state < eStageStateCount ? kNames[state] : "?";
}
