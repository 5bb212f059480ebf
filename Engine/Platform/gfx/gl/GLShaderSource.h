#pragma once

#include <string>
#include <string_view>

#include "Platform/gfx/GfxShaderCode.h"

// The GLSL the OpenGL device compiles: an effect's program wrapped with the
// device's own declarations and a main of its own around the program's, which
// emulates what the engine's conventions ask of every draw and OpenGL does
// not do (the half-pixel centre rule, alpha test and fog), and the
// fixed-function programs of draws without shaders.
//
// What a program may use besides what GfxShaderCode.h describes:
//   vertex:  velmora_FogFactor (out float, 1 = no fog; set to 1 before main);
//            attributes at the locations of GLAttributeLocation, also named
//            VELMORA_LOC_POSITION, VELMORA_LOC_TEXCOORD0, ... as macros.
//   pixel:   oC0 .. oC3 (out vec4, render targets 0..3), declared by the device.
//   both:    a vertex program paired with the fixed pixel stage writes oD0
//            (colour) and oT0 (texture coordinates); a pixel program paired
//            with the fixed vertex stage reads them.
namespace GLShaderSource {

// The device's uniform block binding points.
constexpr unsigned kVertexConstantsBinding = 0;
constexpr unsigned kPixelConstantsBinding = 1;
constexpr unsigned kDeviceBinding = 2;

// What the device's main does after a pixel program's own: the alpha test
// and fog, each reading its state from the device block. A draw with a state
// off draws the same pixels without its tail, and a shader that may discard
// costs a rasterizer its early depth test, so the device compiles pixel
// programs in forms without the tails their draws leave off.
enum PixelTail : unsigned { kTailAlphaTest = 1, kTailFog = 2, kAllTails = 3 };
constexpr unsigned kTailForms = 4;

// `pixelTails` only matters for pixel programs.
std::string Wrap(GfxShaderKind kind, std::string_view text, unsigned pixelTails = kAllTails);
std::string FixedVertexShader();
std::string FixedPixelShader(unsigned pixelTails = kAllTails);

} // namespace GLShaderSource

// The attribute location a vertex program reads (usage, usage index) from;
// -1 when the pair has none. Sixteen locations: position 0, blend weight 1,
// blend indices 2, normal 3, texture coordinates 0..7 at 4..11, tangent 12,
// binormal 13, colours 0 and 1 at 14 and 15.
int GLAttributeLocation(unsigned usage, unsigned usageIndex);
