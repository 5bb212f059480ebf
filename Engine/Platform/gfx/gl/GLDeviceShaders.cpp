/*
 * Records the shaders, constants and vertex input for the next draw. Most setters only check their
 * argument and store a reference or copy the data, and PrepareDraw later passes the result to GL.
 * SetTexture is the exception and binds at once.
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

// ---- shaders and constants ----

GfxResult GLDevice::BindShader(GfxShaderKind wanted, GfxShader* shader, GfxRef<GfxShader>& slot)
{
    // Null is accepted and unbinds, which makes UseProgram fall back to the fixed shader. A shader
    // of the wrong kind is refused and the old binding stays.
    auto* mine = Mine<GLShader>(shader);
    if (shader != nullptr && !(mine && mine->GetKind() == wanted))
        return eResultInvalidCall;
    slot = GfxRef<GfxShader>::Share(shader);
    return eResultOk;
}

GfxResult GLDevice::SetVertexShader(GfxShader* shader)
{
    return BindShader(eShaderVertex, shader, mVertexShader);
}

GfxResult GLDevice::SetPixelShader(GfxShader* shader)
{
    return BindShader(eShaderPixel, shader, mPixelShader);
}

GfxResult GLDevice::UploadConstants(ConstantFile& file, uint32_t start, const float* data, uint32_t count)
{
    if (!ConstantsAllowed(start, data, count))
        return eResultInvalidCall;
    if (count == 0)
        return eResultOk;
    // The copy has no bounds check of its own, so the range must pass ConstantsAllowed first. A
    // register is four floats.
    std::memcpy(file.mRegisters[start], data, size_t(count) * 4 * sizeof(float));
    // One range covers all the changes since the last upload. Writing 10 to 13 and then register 2
    // gives first 2 and end 14, so the untouched registers between them are sent too.
    file.mDirtyFirst = std::min(file.mDirtyFirst, start);
    file.mDirtyEnd = std::max(file.mDirtyEnd, start + count);
    return eResultOk;
}

GfxResult GLDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants(mVertexConstants, start, data, count);
}

GfxResult GLDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return UploadConstants(mPixelConstants, start, data, count);
}

// ---- vertex input and textures ----

GfxResult GLDevice::SetVertexDeclaration(GfxVertexDeclaration* declaration)
{
    if (declaration != nullptr && !Mine<GLVertexDeclaration>(declaration))
        return eResultInvalidCall;
    mDeclaration = GfxRef<GfxVertexDeclaration>::Share(declaration);
    // Declaration and vertex format replace each other: setting one clears the other. Setting null
    // here, or 0 in SetFVF, leaves the other as it is.
    if (declaration)
        mVertexFormat = 0;
    return eResultOk;
}

GfxResult GLDevice::SetFVF(uint32_t vertexFormat)
{
    if (!VertexFormatAllowed(vertexFormat))
        return eResultInvalidCall;
    mVertexFormat = vertexFormat;
    if (vertexFormat != 0)
        mDeclaration.Reset();
    return eResultOk;
}

GfxResult GLDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (!StreamSourceAllowed(stream, buffer, stride))
        return eResultInvalidCall;
    mStreams[stream] = {GfxRef<GfxVertexBuffer>::Share(buffer), offset, stride};
    return eResultOk;
}

GfxResult GLDevice::SetIndices(GfxIndexBuffer* buffer)
{
    if (buffer != nullptr && !Mine<GLIndexBuffer>(buffer))
        return eResultInvalidCall;
    mIndices = GfxRef<GfxIndexBuffer>::Share(buffer);
    return eResultOk;
}

GfxResult GLDevice::SetTexture(uint32_t stage, GfxTexture* texture)
{
    int slot = SamplerSlot(stage);
    if (slot < 0 || (texture != nullptr && !Mine<GLTexture>(texture)) || !MakeCurrent())
        return eResultInvalidCall;
    // Binding the same texture again costs no GL call and is not counted as a state change.
    if (mTextures[slot].Get() == texture)
        return eResultOk;
    mTextures[slot] = GfxRef<GfxTexture>::Share(texture);
    // The slot is also the texture unit, matching the sampler units that LinkProgram sets.
    glActiveTexture(GL_TEXTURE0 + uint32_t(slot));
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLTexture*>(texture)->GetGLTexture() : 0);
    ++mStats.mStateChanges;
    return eResultOk;
}
