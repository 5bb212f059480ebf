/*
 * Fills a viewport with the given size, then lets LetterboxRect overwrite position and size while
 * sForceAspect is set.
 */
#include "renderobjects/buckets/MakeViewport.h"

#include "render/device/RenderDevice.h"

ViewportRect MakeViewport(int width, int height)
{
    ViewportRect viewport;
    viewport.width = width;
    viewport.height = height;
    if (RenderDevice::sForceAspect)
        RenderDevice::LetterboxRect(width, height, viewport.x, viewport.y, viewport.width, viewport.height);
    return viewport;
}
