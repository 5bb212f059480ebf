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

std::string Wrap(GfxShaderKind kind, std::string_view text);
std::string FixedVertexShader();
std::string FixedPixelShader();

} // namespace GLShaderSource

// The attribute location a vertex program reads (usage, usage index) from;
// -1 when the pair has none. Sixteen locations: position 0, blend weight 1,
// blend indices 2, normal 3, texture coordinates 0..7 at 4..11, tangent 12,
// binormal 13, colours 0 and 1 at 14 and 15.
int GLAttributeLocation(unsigned usage, unsigned usageIndex);
