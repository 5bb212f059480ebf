#pragma once

#include <cstdint>

// A shader model as major << 8 | minor (3.0 is 0x300).
using GfxShaderVersion = uint32_t;

constexpr GfxShaderVersion MakeShaderVersion(uint32_t major, uint32_t minor)
{
    return (major & 0xFF) << 8 | (minor & 0xFF);
}

enum GfxShaderKind : uint8_t {
    eShaderVertex,
    eShaderPixel,
};

// The forms a shader program comes in.
//   Bytecode: the token stream of the original effect files. Its first token
//     is the version: 0xFFFE0000 (vertex) or 0xFFFF0000 (pixel) | major << 8 | minor.
//   Glsl: our effects' text for the OpenGL device. It names its kind and
//     model in a line of its own:
//         #pragma velmora_shader vs_3_0        (or ps_2_0, ...)
//     and reads its constants from two register files of
//     kGfxShaderConstantRegisters vec4 each, as std140 uniform blocks:
//         layout(std140) uniform VertexConstants { vec4 c[512]; };   // vertex shaders
//         layout(std140) uniform PixelConstants { vec4 c[512]; };    // pixel shaders
//     and its textures from samplers named s<stage> (s0..s15 in pixel
//     shaders, s257..s260 in vertex shaders), the stages of SetTexture.
enum GfxShaderLanguage : uint8_t {
    eShaderBytecode,
    eShaderGlsl,
};

// Registers of each constant file (SetVertexShaderConstantF, SetPixelShaderConstantF).
constexpr uint32_t kGfxShaderConstantRegisters = 512;

// A shader program as an effect stores it; the bytes are not copied.
struct GfxShaderCode {
    GfxShaderLanguage mLanguage = eShaderBytecode;
    const void* mpData = nullptr;
    uint32_t mSize = 0; // bytes (text: without a terminator)
};

// Reads the kind and shader model a program declares (see above); false when
// it declares none or the bytes are too short to hold one. Devices refuse a
// program whose model is above their caps.
bool GetShaderVersion(const GfxShaderCode& code, GfxShaderKind& kind, GfxShaderVersion& version);
