/*
 * Keeps the device's render, sampler, texture stage and transform states and carries the first two
 * into OpenGL. The setters make no GL call: they refuse what their check rejects, store the value
 * and mark what it makes stale, either the render states as a whole, one sampler slot's bit or the
 * device's uniform block. ApplyRenderStates and ApplySampler later translate the stored values
 * through the gl_device tables, so several changes cost one application.
 */
#include "Platform/gfx/gl/GLDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLDeviceTables.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

using namespace gl_device;

// ---- states ----

GfxResult GLDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    // The check comes first because `state` indexes mRenderStates just below.
    if (!GfxIsValidRenderStateValue(state, value))
        return eResultInvalidCall;
    // Setting a value already held marks nothing stale and is not counted as a state change.
    if (mRenderStates[state] != value) {
        mRenderStates[state] = value;
        mbRenderStatesDirty = true;
        ++mStats.mStateChanges;
        // Alpha test and fog have no GL call in ApplyRenderStates; their values go to the shaders
        // in the uniform block, so that block must be refilled too.
        if (state == eRenderAlphaTestEnable || state == eRenderAlphaFunc || state == eRenderAlphaRef ||
            state == eRenderFogEnable || state == eRenderFogColor)
            mbDeviceBlockDirty = true;
    }
    return eResultOk;
}

GfxResult GLDevice::SetSamplerState(uint32_t stage, GfxSamplerState state, uint32_t value)
{
    if (!SamplerStateAllowed(stage, state, value))
        return eResultInvalidCall;
    // Samplers are kept by slot, not by stage. The slot also picks the bit in mSamplerDirty, so
    // slot 3 sets 0x8 and slots must stay below 32.
    int slot = SamplerSlot(stage);
    if (mSamplerStates[slot][state] != value) {
        mSamplerStates[slot][state] = value;
        mSamplerDirty |= 1u << slot;
        ++mStats.mStateChanges;
    }
    return eResultOk;
}

GfxResult GLDevice::SetTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    if (!TextureStageStateAllowed(stage, state, value))
        return eResultInvalidCall;
    if (mStageStates[stage][state] != value) {
        mStageStates[stage][state] = value;
        mbDeviceBlockDirty = true;
        ++mStats.mStateChanges;
    }
    return eResultOk;
}

GfxResult GLDevice::SetTransform(GfxTransformState state, const float* matrix)
{
    if (!TransformAllowed(state, matrix))
        return eResultInvalidCall;
    // The size is that of the member array, so `matrix` must point to as many floats as one entry
    // holds. Unlike the other setters this one does not compare, and marks the block stale even
    // for an equal matrix.
    std::memcpy(mTransforms[state], matrix, sizeof(mTransforms[state]));
    mbDeviceBlockDirty = true;
    return eResultOk;
}

// Sends the whole set each time, whichever state changed, so it also restores switches that other
// methods turned off, such as the scissor test after StretchRect.
void GLDevice::ApplyRenderStates()
{
    const uint32_t* rs = mRenderStates;
    auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    enable(GL_DEPTH_TEST, rs[eRenderZEnable] != 0);
    glDepthFunc(CompareFunc(rs[eRenderZFunc]));
    glDepthMask(rs[eRenderZWriteEnable] ? GL_TRUE : GL_FALSE);
    enable(GL_CULL_FACE, rs[eRenderCullMode] != eCullNone);
    glCullFace(rs[eRenderCullMode] == eCullClockwise ? GL_FRONT : GL_BACK);

    enable(GL_BLEND, rs[eRenderAlphaBlendEnable] != 0);
    GLenum src, dest, srcAlpha, destAlpha;
    BlendPair(rs[eRenderSrcBlend], rs[eRenderDestBlend], src, dest);
    GLenum op = BlendEquation(rs[eRenderBlendOp]), opAlpha = op;
    // Alpha follows the colour factors and equation unless separate alpha blending is on; GL is
    // given both pairs in either case.
    srcAlpha = src;
    destAlpha = dest;
    if (rs[eRenderSeparateAlphaBlendEnable]) {
        BlendPair(rs[eRenderSrcBlendAlpha], rs[eRenderDestBlendAlpha], srcAlpha, destAlpha);
        opAlpha = BlendEquation(rs[eRenderBlendOpAlpha]);
    }
    glBlendEquationSeparate(op, opAlpha);
    glBlendFuncSeparate(src, dest, srcAlpha, destAlpha);
    uint32_t mask = rs[eRenderColorWriteEnable];
    glColorMask((mask & eColorWriteRed) != 0, (mask & eColorWriteGreen) != 0, (mask & eColorWriteBlue) != 0,
                (mask & eColorWriteAlpha) != 0);

    enable(GL_STENCIL_TEST, rs[eRenderStencilEnable] != 0);
    // The reference is cut to 8 bits here because GL would clamp it instead: 0x100 becomes 0,
    // where clamping to an 8-bit buffer would give 255.
    glStencilFunc(CompareFunc(rs[eRenderStencilFunc]), GLint(rs[eRenderStencilRef] & 0xFF), rs[eRenderStencilMask]);
    glStencilOp(StencilOp(rs[eRenderStencilFail]), StencilOp(rs[eRenderStencilZFail]),
                StencilOp(rs[eRenderStencilPass]));
    glStencilMask(rs[eRenderStencilWriteMask]);

    // Bias is in units of the depth range; GL counts steps of the buffer.
    float bias = std::bit_cast<float>(rs[eRenderDepthBias]);
    // Both biases are stored as the bits of a float in a uint32_t, so they are reinterpreted; a
    // numeric conversion would turn 1.0f into 1065353216.
    float slope = std::bit_cast<float>(rs[eRenderSlopeScaleDepthBias]);
    bool offset = bias != 0.0f || slope != 0.0f;
    enable(GL_POLYGON_OFFSET_FILL, offset);
    enable(GL_POLYGON_OFFSET_LINE, offset);
    enable(GL_POLYGON_OFFSET_POINT, offset);
    if (offset) {
        auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
        // With no depth surface, or one that reports 0 bits, 23 is used, the stored mantissa width
        // of a 32-bit float. GetGLDepthFormat gives 0 for the floating-point formats.
        uint32_t bits = depth && depth->GetDepthBits() ? depth->GetDepthBits() : 23;
        // With 24 bits a bias of 0.0001 becomes 0.0001 * 16777216, about 1678 steps. The slope
        // factor needs no scaling.
        glPolygonOffset(slope, bias * std::ldexp(1.0f, int(bits)));
    }

    enable(GL_SCISSOR_TEST, rs[eRenderScissorTestEnable] != 0);
    // GL wants a width and height, not a right and bottom edge: left 10 and right 110 give a width
    // of 100.
    glScissor(mScissor.mLeft, mScissor.mTop, mScissor.mRight - mScissor.mLeft, mScissor.mBottom - mScissor.mTop);
    enable(GL_FRAMEBUFFER_SRGB, rs[eRenderSRGBWriteEnable] != 0);
    mbRenderStatesDirty = false;
}

// Writes all of one slot's states into its sampler object. The slot's bit in mSamplerDirty is not
// cleared here.
void GLDevice::ApplySampler(uint32_t slot)
{
    const uint32_t* ss = mSamplerStates[slot];
    GLuint sampler = mSamplers[slot];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(AddressMode(ss[eSamplerAddressU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(AddressMode(ss[eSamplerAddressV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(AddressMode(ss[eSamplerAddressW])));
    float border[4];
    ColorToFloats(ss[eSamplerBorderColor], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // Only the point filter samples the nearest texel; every other value, anisotropic included, is
    // treated as linear.
    bool magPoint = ss[eSamplerMagFilter] == eFilterPoint;
    bool minPoint = ss[eSamplerMinFilter] == eFilterPoint;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magPoint ? GL_NEAREST : GL_LINEAR);
    GLenum minFilter = minPoint ? GL_NEAREST : GL_LINEAR;
    // GL folds the mip filter into the minification filter. With neither branch taken the filter
    // has no mipmap form and only the base level is read. The second test relies on the enum
    // placing the stronger filters after eFilterLinear.
    if (ss[eSamplerMipFilter] == eFilterPoint)
        minFilter = minPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (ss[eSamplerMipFilter] >= eFilterLinear)
        minFilter = minPoint ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss[eSamplerMipMapLodBias]));
    // The maximum mip level names the most detailed level allowed, which in GL is the lowest LOD:
    // 2 keeps mipmapped sampling off levels 0 and 1.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[eSamplerMaxMipLevel]));
    if (mbAnisotropy) {
        bool anisotropic = ss[eSamplerMinFilter] == eFilterAnisotropic || ss[eSamplerMagFilter] == eFilterAnisotropic;
        // The 1.0 is written as well, since the sampler object would otherwise keep the ratio of
        // an earlier anisotropic setting.
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                            anisotropic ? float(std::min(ss[eSamplerMaxAnisotropy], mCaps.mMaxAnisotropy)) : 1.0f);
    }
    // Textures are stored sRGB-capable when this extension exists, so the sampler must state
    // either choice; skipping the decode returns the stored values.
    if (mFormatSupport.mbSRGBDecode)
        glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT,
                            ss[eSamplerSRGBTexture] ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}
