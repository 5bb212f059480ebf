#pragma once

#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceState.h"

// The render library's own way to change the device's state from outside
// RenderDevice's members: the helpers of the device's files, the
// after-effect runner and the state blocks' field table. Only files of
// render/ include it; everyone else reads RenderDevice::State() and calls
// the device's verbs.
class RenderDeviceInternals {
public:
    static RenderDeviceState& State() { return RenderDevice::sState; }
};
