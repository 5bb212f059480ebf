/*
 * Manages the surfaces the device draws to and the copies made from them. Setting a target only
 * records it and marks the framebuffer stale; BindDrawFramebuffer rebuilds the attachments when
 * they are next needed. StretchRect, GetFrontBufferData and ReadSurface work through two separate
 * blit framebuffers, so they disturb the GL bindings and some switches, and set the dirty flags
 * that make the drawing path put them back.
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

// ---- targets ----

GfxResult GLDevice::SetRenderTarget(uint32_t index, GfxSurface* surface)
{
    if (!RenderTargetAllowed(index, surface))
        return eResultInvalidCall;
    // Recorded only; the GL attachment changes in BindDrawFramebuffer.
    mRenderTargets[index] = GfxRef<GfxSurface>::Share(surface);
    mbFramebufferDirty = true;
    // Target 0 governs the viewport, so changing it refits and applies the viewport; the other
    // targets leave it alone.
    if (index == 0) {
        FitViewportToTarget();
        mbRenderStatesDirty = true;
        ApplyViewport();
    }
    return eResultOk;
}

GfxResult GLDevice::SetDepthStencilSurface(GfxSurface* surface)
{
    if (!DepthStencilAllowed(surface))
        return eResultInvalidCall;
    mDepthStencil = GfxRef<GfxSurface>::Share(surface);
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true; // the depth bias scales with the buffer's bits
    return eResultOk;
}

// Works on whatever framebuffer is bound to `target`, so bind that first. A surface is attached as
// its renderbuffer if it has one, otherwise as its level of a 2D texture.
void GLDevice::Attach(uint32_t target, uint32_t attachment, GLSurface* surface)
{
    if (surface == nullptr) {
        // Attaching renderbuffer 0 detaches whatever was there, a texture included.
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, 0);
        return;
    }
    if (surface->GetGLRenderbuffer())
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->GetGLRenderbuffer());
    else
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, surface->GetGLTexture(), GLint(surface->GetLevel()));
}

void GLDevice::BindDrawFramebuffer()
{
    // The binding is made even when the attachments are current, because the copying methods leave
    // other framebuffers bound.
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFramebuffer);
    if (!mbFramebufferDirty)
        return;
    GLenum buffers[kMaxRenderTargets];
    // Runs over all slots, not just those the device supports, so that slots past
    // mNumSimultaneousRTs are detached. An empty slot gets GL_NONE, which keeps the later targets
    // at their own shader output index: targets 0 and 2 give attachment 0, none, attachment 2.
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        auto* surface = static_cast<GLSurface*>(mRenderTargets[i].Get());
        Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, i < mCaps.mNumSimultaneousRTs ? surface : nullptr);
        buffers[i] = surface && i < mCaps.mNumSimultaneousRTs ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(GLsizei(mCaps.mNumSimultaneousRTs), buffers);
    auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
    if (depth && depth->HasStencil()) {
        Attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, depth);
    } else {
        // The combined attachment point sets depth and stencil together, so a depth-only surface
        // must first drop the stencil of the surface before it. With no depth surface both are
        // detached.
        Attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, nullptr);
        Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth);
    }
    mbFramebufferDirty = false;
}

GfxResult GLDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* target,
                                const GfxRect* targetRect, uint32_t filter)
{
    auto* from = Mine<GLSurface>(source);
    auto* to = Mine<GLSurface>(target);
    GfxRect src, dst;
    // CopyAllowed has to run first: it fills `src` and `dst`, and `from` is only read once it has
    // accepted the surfaces. System memory and block-compressed sources are refused because the
    // copy needs a framebuffer attachment.
    if (!CopyAllowed(source, sourceRect, target, targetRect, filter, src, dst) ||
        from->GetKind() == GLSurface::eKindSystemMem || IsBlockCompressed(from->Desc().mFormat) || !MakeCurrent())
        return eResultInvalidCall;
    // Only the sizes count: moving a 64x64 rectangle elsewhere is not scaling, while 64x64 to
    // 32x32 is.
    bool scaled = src.mRight - src.mLeft != dst.mRight - dst.mLeft || src.mBottom - src.mTop != dst.mBottom - dst.mTop;
    // A multisampled image resolves only into a rectangle of its own size.
    if (from->GetSamples() > 0 && scaled)
        return eResultInvalidCall;
    // A blit is subject to both switches: the scissor would clip the destination and sRGB
    // conversion would alter the copied values.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
    Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, to);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Linear filtering is used only for a scaled copy; at equal size nearest copies each texel
    // exactly.
    glBlitFramebuffer(src.mLeft, src.mTop, src.mRight, src.mBottom, dst.mLeft, dst.mTop, dst.mRight, dst.mBottom,
                      GL_COLOR_BUFFER_BIT, filter == eFilterLinear && scaled ? GL_LINEAR : GL_NEAREST);
    mbFramebufferDirty = true;
    // The two switches turned off above no longer match the stored states.
    mbRenderStatesDirty = true;
    return eResultOk;
}

GfxResult GLDevice::GetFrontBufferData(GfxSurface* target)
{
    auto* to = Mine<GLSurface>(target);
    GfxDisplayMode mode = CurrentDisplayMode();
    if (!FrontBufferTargetFits(target, mode) || to->GetKind() != GLSurface::eKindSystemMem || !MakeCurrent())
        return eResultInvalidCall;
    // Only the part common to the presented image and the target is read: a front image of 800x600
    // and a target of 1024x768 copy 800x600.
    const uint32_t width = std::min(mFrontWidth, to->Desc().mWidth);
    const uint32_t height = std::min(mFrontHeight, to->Desc().mHeight);
    // The whole target is zeroed first, row by row because the pitch may exceed the width. What
    // the image does not cover stays zero, and so does everything when nothing has been presented.
    for (uint32_t y = 0; y < to->Desc().mHeight; ++y)
        std::memset(to->GetBits() + size_t(y) * to->GetPitch(), 0, size_t(to->Desc().mWidth) * 4);
    if (mbFrontValid && width > 0 && height > 0) {
        // The presented image sits at the top left of the display.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mFrontTexture, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // GL counts the row length in pixels of 4 bytes, so a pitch of 4096 becomes 1024. It is
        // set back to 0 after the read, since pack state would affect later reads such as
        // ReadSurface's.
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(to->GetPitch() / 4));
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, to->GetBits());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                to->GetBits()[size_t(y) * to->GetPitch() + x * 4 + 3] = 0xFF;
        // Only bindings were changed here, not the scissor or sRGB switches, so the render states
        // stay valid.
        mbFramebufferDirty = true;
    }
    return eResultOk;
}

// Reads a whole surface into a one-level image of the same format. Depth, system memory and
// formats missing from the switch give false.
bool GLDevice::ReadSurface(GfxSurface* surface, Image& out)
{
    auto* from = Mine<GLSurface>(surface);
    // Cleared before any check, so a refused call does not leave an earlier picture in `out`.
    out.Clear();
    if (!from || (from->Desc().mUsage & eUsageDepthStencil) || !MakeCurrent())
        return false;
    const GfxSurfaceDesc& desc = from->Desc();
    GLenum format = 0, type = 0;
    switch (desc.mFormat) {
    case eFormatA8R8G8B8:
    case eFormatX8R8G8B8: format = GL_BGRA, type = GL_UNSIGNED_BYTE; break;
    case eFormatA8B8G8R8:
    case eFormatX8B8G8R8: format = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
    case eFormatA16B16G16R16F: format = GL_RGBA, type = GL_HALF_FLOAT; break;
    case eFormatA32B32G32R32F: format = GL_RGBA, type = GL_FLOAT; break;
    case eFormatR32F: format = GL_RED, type = GL_FLOAT; break;
    default: return false;
    }
    if (from->GetKind() == GLSurface::eKindSystemMem || !out.Allocate(desc.mFormat, desc.mWidth, desc.mHeight, 1))
        return false;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    GLuint resolved = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from);
    // glReadPixels cannot read a multisampled framebuffer, so the samples are first resolved into
    // a temporary texture of the same size, which then becomes the read source.
    if (from->GetSamples() > 0) {
        GLFormatInfo info;
        // The result needs no check: each format the switch above lets through has an entry in
        // GetGLTextureFormat.
        GetGLTextureFormat(desc.mFormat, mFormatSupport, info);
        glGenTextures(1, &resolved);
        BindForUpload(resolved);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info.mInternalFormat), GLsizei(desc.mWidth), GLsizei(desc.mHeight), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBlitFramebuffer(0, 0, GLint(desc.mWidth), GLint(desc.mHeight), 0, 0, GLint(desc.mWidth), GLint(desc.mHeight),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    SurfaceView level = out.GetLevel(0);
    glReadPixels(0, 0, GLsizei(desc.mWidth), GLsizei(desc.mHeight), format, type, level.mpData);
    // The X formats have no alpha of their own, so their fourth byte is set to opaque whatever the
    // storage held.
    if (desc.mFormat == eFormatX8R8G8B8 || desc.mFormat == eFormatX8B8G8R8)
        for (uint32_t y = 0; y < desc.mHeight; ++y)
            for (uint32_t x = 0; x < desc.mWidth; ++x)
                level.mpData[y * level.mPitch + x * 4 + 3] = 0xFF;
    // `resolved` stays 0 for a single-sampled surface, which has nothing to delete.
    if (resolved)
        glDeleteTextures(1, &resolved);
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true;
    return true;
}
