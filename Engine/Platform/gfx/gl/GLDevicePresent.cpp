/*
 * Handles device loss, reset and putting the finished image on screen. Present copies the back
 * buffer to a front texture, then draws that flipped into the window and swaps. A failed Reset
 * marks the device lost, and Present refuses to work until a later Reset succeeds.
 */
#include "Platform/gfx/gl/GLDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <SDL.h>
#include <thread>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxCallChecks.h"
#include "Platform/gfx/gl/GLDeviceTables.h"
#include "Platform/gfx/gl/GLPassTimer.h"
#include "Platform/gfx/gl/GLResources.h"
#include "Platform/gfx/gl/GLShaderSource.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/Image.h"

using namespace gl_device;

// ---- loss, reset, present ----

GfxResult GLDevice::TestCooperativeLevel()
{
    return mbLost ? eResultDeviceNotReset : eResultOk;
}

GfxResult GLDevice::Reset(GfxPresentParams& params)
{
    if (mbInScene || !MakeCurrent())
        return eResultInvalidCall;
    // Bindings hold references, so they are dropped before the count; a resource kept alive only
    // by being bound should not block the reset.
    ReleaseBindings();
    uint32_t defaultPool = 0;
    for (GLResource* resource : mResources)
        defaultPool += !resource->IsImplicit() && resource->GetPool() == ePoolDefault;
    GfxResult result = eResultOk;
    if (!ResetAllowed(defaultPool)) {
        result = eResultInvalidCall;
    } else {
        // Works on a copy, so the caller's parameters change only on success.
        GfxPresentParams wanted = params;
        ApplyWindowMode(wanted);
        result = BuildBackBuffers(wanted);
        if (GfxSucceeded(result)) {
            params = wanted;
            mParams = wanted;
        }
    }
    mbLost = GfxFailed(result);
    ResetState();
    return result;
}

void GLDevice::CopyToFront()
{
    auto* back = static_cast<GLSurface*>(mBackBuffer.Get());
    // Scissor and sRGB conversion also act on blits: they would clip the image or alter its
    // colours. Present's own blit relies on both still being off.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[0]);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, back);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mFrontTexture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, GLint(mFrontWidth), GLint(mFrontHeight), 0, 0, GLint(mFrontWidth), GLint(mFrontHeight),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    mbFrontValid = true;
    // The bindings and states were changed behind the device's cached view, so the next draw must
    // set them again.
    mbFramebufferDirty = true;
    mbRenderStatesDirty = true;
}

GfxResult GLDevice::Present(void* window)
{
    if (mbLost)
        return eResultDeviceLost;
    if (!MakeCurrent())
        return eResultInvalidCall;
    if (mbPassTimerOn)
        mpPassTimer->Mark("Present");
    CopyToFront();
    auto* target = window ? static_cast<SDL_Window*>(window) : mpWindow;
    if (target != mpWindow && SDL_GL_MakeCurrent(target, mpContext) != 0)
        target = mpWindow;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(target, &width, &height);
    // A window with no drawable area gets no blit, but the swap and the pacing still run.
    if (width > 0 && height > 0) {
        // The window's rows run bottom-up: the copy flips the image.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffers[1]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        bool same = uint32_t(width) == mFrontWidth && uint32_t(height) == mFrontHeight;
        glBlitFramebuffer(0, 0, GLint(mFrontWidth), GLint(mFrontHeight), 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
    }
    if (mPacer.IsOn())
        std::this_thread::sleep_until(mPacer.Due(GLPresentPacer::Clock::now()));
    SDL_GL_SwapWindow(target);
    // The context goes back to the device's own window, which the code after Present expects.
    if (target != mpWindow)
        SDL_GL_MakeCurrent(mpWindow, mpContext);
    if (mbPassTimerOn)
        mpPassTimer->EndFrame();
    return eResultOk;
}

GfxResult GLDevice::EvictManagedResources()
{
    return eResultOk;
}
