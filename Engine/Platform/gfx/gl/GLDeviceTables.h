/*
 * Holds the uniform block layout and the small pure translations with which the OpenGL device
 * turns interface values into GL ones. The enum translators accept any number and fall back to a
 * default for values they do not list, so range checks belong to the callers. Beside them are
 * helpers for colours, matrices and fixed-function vertex formats, and the callback that counts
 * and prints GL errors.
 */
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxPrimitiveType.h"
#include "Platform/gfx/GfxSurface.h"
#include "Platform/gfx/GfxVertexElement.h"

// What the OpenGL device's files share: the device's uniform block and the
// translations of the interface's values into OpenGL's.
namespace gl_device {

constexpr uint32_t kFixedVertexSerial = 1;
constexpr uint32_t kFixedPixelSerial = 2;

// The device's uniform block, laid out as std140 lays out VelmoraDevice.
struct DeviceBlock {
    // Each member is a whole number of four-float vectors, which std140 packs without padding, so
    // the C++ offsets match: mWorldViewProj starts at byte 64, mStages at 128 and mFixedFlags at
    // 256, 272 bytes in all. A lone float or a three-float member would break the match; any
    // change must be made in the shader's block too.
    float mPixelOffset[4];
    float mAlphaTest[4];
    float mFogState[4];
    float mFogColor[4];
    float mWorldViewProj[16];
    float mStages[8][4];
    float mFixedFlags[4];
};

inline GLenum CompareFunc(uint32_t value)
{
    // Indexed by the interface's value, so the order of the entries matters: 4 gives GL_LEQUAL.
    // Entry 0 and anything from 9 up compare as always.
    static constexpr GLenum kFuncs[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? kFuncs[value] : GL_ALWAYS;
}

inline GLenum BlendFactor(uint32_t value)
{
    // The two "both" factors are not listed and would come out as GL_ONE, so source and
    // destination pairs go through BlendPair.
    switch (value) {
    case eBlendZero: return GL_ZERO;
    case eBlendOne: return GL_ONE;
    case eBlendSrcColor: return GL_SRC_COLOR;
    case eBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case eBlendSrcAlpha: return GL_SRC_ALPHA;
    case eBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case eBlendDestAlpha: return GL_DST_ALPHA;
    case eBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case eBlendDestColor: return GL_DST_COLOR;
    case eBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case eBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case eBlendBlendFactor: return GL_CONSTANT_COLOR;
    case eBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

// The "both" factors set the source and override the destination.
inline void BlendPair(uint32_t src, uint32_t dest, GLenum& glSrc, GLenum& glDest)
{
    // The incoming `dest` is ignored here: eBlendBothSrcAlpha with a destination of eBlendZero
    // still gives GL_ONE_MINUS_SRC_ALPHA.
    if (src == eBlendBothSrcAlpha) {
        glSrc = GL_SRC_ALPHA;
        glDest = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == eBlendBothInvSrcAlpha) {
        glSrc = GL_ONE_MINUS_SRC_ALPHA;
        glDest = GL_SRC_ALPHA;
    } else {
        glSrc = BlendFactor(src);
        glDest = BlendFactor(dest);
    }
}

inline GLenum BlendEquation(uint32_t value)
{
    switch (value) {
    case eBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case eBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case eBlendOpMin: return GL_MIN;
    case eBlendOpMax: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

inline GLenum StencilOp(uint32_t value)
{
    // The saturating forms map to GL's plain names and the plain forms to GL's wrapping ones. On
    // an 8-bit stencil of 255, eStencilIncrSat stays at 255 while eStencilIncr goes to 0.
    switch (value) {
    case eStencilZero: return GL_ZERO;
    case eStencilReplace: return GL_REPLACE;
    case eStencilIncrSat: return GL_INCR;
    case eStencilDecrSat: return GL_DECR;
    case eStencilInvert: return GL_INVERT;
    case eStencilIncr: return GL_INCR_WRAP;
    case eStencilDecr: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

inline GLenum AddressMode(uint32_t value)
{
    // Modes without a case here, the wrap mode among them, repeat the texture.
    switch (value) {
    case eAddressMirror: return GL_MIRRORED_REPEAT;
    case eAddressClamp: return GL_CLAMP_TO_EDGE;
    case eAddressBorder: return GL_CLAMP_TO_BORDER;
    }
    return GL_REPEAT;
}

inline GLenum PrimitiveMode(GfxPrimitiveType type)
{
    switch (type) {
    case ePrimitivePointList: return GL_POINTS;
    case ePrimitiveLineList: return GL_LINES;
    case ePrimitiveLineStrip: return GL_LINE_STRIP;
    case ePrimitiveTriangleList: return GL_TRIANGLES;
    case ePrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case ePrimitiveTriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

inline void ColorToFloats(uint32_t color, float out[4])
{
    // The colour is packed with alpha in the top byte, then red, green and blue, and comes out in
    // RGBA order: 0x80FF0000 gives 1, 0, 0 and about 0.502.
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
    out[3] = float(color >> 24) / 255.0f;
}

// Row-vector matrices: a * b applies a first.
inline void Multiply(const float* a, const float* b, float* out)
{
    // Elements are stored row after row. `out` is written while `a` and `b` are still being read,
    // so it must not be the same array as either.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// `user` must point to a uint32_t error counter that outlives the callback's registration.
// Messages that are not errors, such as performance hints, are dropped without being counted.
inline void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                                      GLsizei /*length*/, const GLchar* message, const void* user)
{
    // A program that does not compile or link is reported by the call that made it.
    if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER)
        return;
    ++*static_cast<uint32_t*>(const_cast<void*>(user));
    ConsolePrintf(0, "Render", "OpenGL error: %s\n", message);
}

// The attributes of a fixed-function vertex format, in its order, into
// `elements` (its storage kept: a draw allocates nothing).
inline void ElementsOfFormat(uint32_t format, std::vector<GfxVertexElement>& elements)
{
    // clear() leaves the vector's capacity in place, which is what lets repeated calls reuse the
    // storage.
    elements.clear();
    // Absent attributes take no room, so offsets depend on the format: with all three, position is
    // at 0, colour at 12 and texture coordinates at 16; without the colour, the coordinates move
    // to 12.
    uint16_t offset = 0;
    if (format & eVertexFormatPosition) {
        elements.push_back({0, offset, eDeclFloat3, 0, eDeclUsagePosition, 0});
        offset += 12;
    }
    if (format & eVertexFormatDiffuse) {
        elements.push_back({0, offset, eDeclColor, 0, eDeclUsageColor, 0});
        offset += 4;
    }
    if (format & eVertexFormatTex1)
        elements.push_back({0, offset, eDeclFloat2, 0, eDeclUsageTexCoord, 0});
}

} // namespace gl_device
