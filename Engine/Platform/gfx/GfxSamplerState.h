#pragma once

#include <cstdint>

// Sampler stages: 0..15 feed pixel shaders; the vertex shader's texture
// stages are numbered from kGfxVertexSampler0 as effect files store them.
constexpr uint32_t kGfxSamplerStages = 16;
constexpr uint32_t kGfxVertexSampler0 = 257;
constexpr uint32_t kGfxVertexSamplers = 4;

// Whether `stage` names a sampler (pixel or vertex).
constexpr bool GfxIsSamplerStage(uint32_t stage)
{
    return stage < kGfxSamplerStages ||
           (stage >= kGfxVertexSampler0 && stage < kGfxVertexSampler0 + kGfxVertexSamplers);
}

// Per-stage sampling states set with GfxDevice::SetSamplerState.
enum GfxSamplerState : uint8_t {
    eSamplerAddressU,      // GfxTextureAddress
    eSamplerAddressV,      // GfxTextureAddress
    eSamplerAddressW,      // GfxTextureAddress
    eSamplerBorderColor,   // ARGB
    eSamplerMagFilter,     // GfxTextureFilter (not None)
    eSamplerMinFilter,     // GfxTextureFilter (not None)
    eSamplerMipFilter,     // GfxTextureFilter (None: level 0 only)
    eSamplerMipMapLodBias, // float bits
    eSamplerMaxMipLevel,   // the largest level sampled (0: level 0 and below)
    eSamplerMaxAnisotropy, // 1..the device's maximum
    // bool: the texels are sRGB-encoded and read as linear values.
    eSamplerSRGBTexture,
    eSamplerStateCount
};

enum GfxTextureAddress : uint32_t {
    eAddressWrap = 1,
    eAddressMirror = 2,
    eAddressClamp = 3,
    eAddressBorder = 4,
};

enum GfxTextureFilter : uint32_t {
    eFilterNone = 0,
    eFilterPoint = 1,
    eFilterLinear = 2,
    eFilterAnisotropic = 3,
};

// The value a sampler state has on a new device and after every Reset.
uint32_t GfxDefaultSamplerStateValue(GfxSamplerState state);
bool GfxIsValidSamplerStateValue(GfxSamplerState state, uint32_t value);
// "AddressU", ...; "?" for an id out of range.
const char* GfxSamplerStateName(GfxSamplerState state);
