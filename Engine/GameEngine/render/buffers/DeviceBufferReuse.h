#pragma once

#include <cstdint>

#include "Platform/gfx/GfxResourceDesc.h"
#include "Platform/gfx/GfxResult.h"
#include "render/device/RenderDevice.h"

// The bytes a device buffer holds when its owner may refill it in place of
// making a new one: the owner holds the only reference (no other resource
// shares it) and the buffer belongs to the current device; 0 otherwise.
template <class DeviceBuffer>
uint32_t ReusableBufferBytes(DeviceBuffer* buffer)
{
    if (!buffer || buffer->GetDevice() != RenderDevice::GetDevice())
        return 0;
    const uint32_t references = buffer->AddRef();
    buffer->Release();
    GfxBufferDesc desc;
    return references == 2 && GfxSucceeded(buffer->GetDesc(desc)) ? desc.mSize : 0;
}
