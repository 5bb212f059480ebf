#pragma once

#include <cstdint>

#include "Platform/gfx/GfxShaderCode.h"

// What a device of an adapter can do (GfxSystem::GetDeviceCaps).
struct GfxCaps {
    uint32_t mAdapterOrdinal = 0;
    // The highest shader model each kind of shader may use (MakeShaderVersion);
    // 0 when the device runs no shader of that kind.
    GfxShaderVersion mVertexShaderVersion = 0;
    GfxShaderVersion mPixelShaderVersion = 0;
    // Bit per GfxShaderLanguage that CreateVertexShader/CreatePixelShader accept.
    uint32_t mShaderLanguages = 0;
    uint32_t mMaxTextureBlendStages = 0;
    uint32_t mMaxSimultaneousTextures = 0;
    uint32_t mTextureOpCaps = 0;     // GfxTextureOpCaps
    uint32_t mTextureFilterCaps = 0; // GfxTextureFilterCaps
    uint32_t mMaxAnisotropy = 1;
    uint32_t mDeclTypes = 0; // GfxDeclTypeCaps: the optional attribute types it reads
    uint32_t mMaxTextureWidth = 0;
    uint32_t mMaxTextureHeight = 0;
    uint32_t mNumSimultaneousRTs = 1;
};

enum GfxTextureOpCaps : uint32_t {
    eTextureOpCapModulate2X = 1 << 0,
    eTextureOpCapModulateAlphaAddColor = 1 << 1,
    eTextureOpCapBumpEnvMap = 1 << 2,
    eTextureOpCapBumpEnvMapLuminance = 1 << 3,
};

enum GfxTextureFilterCaps : uint32_t {
    eFilterCapMinPoint = 1 << 0,
    eFilterCapMinLinear = 1 << 1,
    eFilterCapMinAnisotropic = 1 << 2,
    eFilterCapMipPoint = 1 << 3,
    eFilterCapMipLinear = 1 << 4,
    eFilterCapMagPoint = 1 << 5,
    eFilterCapMagLinear = 1 << 6,
    eFilterCapMagAnisotropic = 1 << 7,
};

enum GfxDeclTypeCaps : uint32_t {
    eDeclCapUByte4 = 1 << 0,
    eDeclCapUByte4N = 1 << 1,
    eDeclCapShort2N = 1 << 2,
    eDeclCapShort4N = 1 << 3,
    eDeclCapUShort2N = 1 << 4,
    eDeclCapUShort4N = 1 << 5,
};
