#include "renderobjects/buckets/RenderBucketTarget.h"

#include "render/device/RenderDevice.h"

RenderBucketTarget RenderBucketTarget::BackBuffer()
{
    RenderBucketTarget target;
    // The device holds the back buffer's reference for its whole life.
    target.mBinding.mpSurface = RenderDevice::sBackBufferSurface;
    RenderDevice::GetResolution(target.mWidth, target.mHeight);
    target.mbBackBuffer = true;
    return target;
}
