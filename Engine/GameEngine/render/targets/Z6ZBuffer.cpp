/*
 * Ties a depth-stencil surface's lifetime to the pool's depth list: the constructor links the
 * object, Create gives it a surface, and the destructor releases that surface and unlinks it.
 */
#include "render/targets/Z6ZBuffer.h"

#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxPresentParams.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/targets/RenderTargetPool.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

Z6ZBuffer::Z6ZBuffer()
{
    RenderTargetPool::sDepthBuffers.PushBack(this);
}

Z6ZBuffer::~Z6ZBuffer()
{
    mpSurface.Reset();
    RenderTargetPool::sDepthBuffers.Remove(this);
}

bool Z6ZBuffer::Create(int32_t width, int32_t height, bool multisampled)
{
    mWidth = width;
    mHeight = height;
    mbMultisampled = multisampled;
    // Without a device Create fails after this point: the old surface is gone and the new size is
    // already stored.
    mpSurface.Reset();
    GfxDevice* device = RenderDevice::GetDevice();
    if (!device)
        return false;
    // The new surface may take a freed one's address.
    RenderDeviceInternals::State().mClearedTargets.ForgetMarks();
    GfxPresentParams params;
    device->GetPresentParameters(params);
    // Type 0 means no multisampling, so over a back buffer of type 0 both kinds of request give
    // the same surface.
    const uint32_t type = multisampled ? params.mMultiSampleType : 0;
    const uint32_t quality = multisampled ? params.mMultiSampleQuality : 0;
    // No video-memory size is claimed for depth buffers.
    return GfxSucceeded(device->CreateDepthStencilSurface(uint32_t(width), uint32_t(height), eFormatD24S8, type,
                                                          quality, false, mpSurface.ReleaseAndGetAddressOf())) &&
           mpSurface;
}
