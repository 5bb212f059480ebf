/*
 * Sets the viewport and scissor rectangle and clears the bound targets. A viewport goes to GL at
 * once, while a scissor rectangle is only stored and flagged for later. Clearing borrows GL's
 * scissor test, write masks and sRGB switch for itself, and marks the render states dirty instead
 * of putting them back.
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

// ---- viewport, scissor, clears ----

void GLDevice::ApplyViewport()
{
    glViewport(GLint(mViewport.mX), GLint(mViewport.mY), GLsizei(mViewport.mWidth), GLsizei(mViewport.mHeight));
    glDepthRange(mViewport.mMinZ, mViewport.mMaxZ);
    mbDeviceBlockDirty = true;
}

GfxResult GLDevice::SetViewport(const GfxViewport& viewport)
{
    // Both checks come before the store, so a refused viewport leaves the old one in force.
    if (!ViewportFits(viewport) || !MakeCurrent())
        return eResultInvalidCall;
    mViewport = viewport;
    ApplyViewport();
    return eResultOk;
}

GfxResult GLDevice::SetScissorRect(const GfxRect& rect)
{
    if (!ScissorValid(rect))
        return eResultInvalidCall;
    mScissor = rect;
    // No GL call is made here, so the context need not be current.
    mbRenderStatesDirty = true;
    return eResultOk;
}

GfxResult GLDevice::Clear(uint32_t rectCount, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil)
{
    auto* depth = static_cast<GLSurface*>(mDepthStencil.Get());
    if (!ClearAllowed(rectCount, rects, flags, z) || !MakeCurrent())
        return eResultInvalidCall;
    BindDrawFramebuffer();
    NoteTimedWork(true);
    // A colour clear covers the whole target: with a smaller depth buffer
    // attached, GL would cut it to the depth buffer's size.
    if ((flags & (eClearZBuffer | eClearStencil)) == 0 && depth) {
        Attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, nullptr);
        Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, nullptr);
        // The framebuffer now lacks the depth buffer that mDepthStencil still names; unflagged,
        // later draws would go untested against depth.
        mbFramebufferDirty = true;
    }
    // Clears write the colour's bytes as they are: no sRGB encoding, no masks.
    glDisable(GL_FRAMEBUFFER_SRGB);
    // glClear ignores the viewport but obeys scissor and write masks: a depth mask left off by a
    // draw would turn the depth clear into nothing.
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    float rgba[4];
    ColorToFloats(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil & 0xFF));
    GLbitfield bits = ((flags & eClearTarget) ? GL_COLOR_BUFFER_BIT : 0) |
                      ((flags & eClearZBuffer) ? GL_DEPTH_BUFFER_BIT : 0) |
                      ((flags & eClearStencil) ? GL_STENCIL_BUFFER_BIT : 0);
    // Without rectangles the loop still runs once, passing null so that the area comes from the
    // viewport alone.
    uint32_t count = rectCount > 0 ? rectCount : 1;
    for (uint32_t i = 0; i < count; ++i) {
        GfxRect area;
        if (!GfxClearArea(mViewport, rectCount > 0 ? &rects[i] : nullptr, area))
            continue;
        // Edges become a size: left 10 and right 50 give width 40. The top is passed unflipped, as
        // row 0 is GL's y 0 here.
        glScissor(area.mLeft, area.mTop, area.mRight - area.mLeft, area.mBottom - area.mTop);
        glClear(bits);
    }
    mbRenderStatesDirty = true;
    return eResultOk;
}
