#pragma once

#include "Platform/gfx/GfxObject.h"

class GfxDevice;

// Base of what a device creates. A resource does not keep its device alive
// (the device's bindings hold references on resources, so the reverse would
// keep both forever): once its device is destroyed, a resource's calls answer
// eResultInvalidCall and it can only be released.
class GfxResource : public GfxObject {
public:
    // The device that made it, null once that is gone; no reference is added.
    virtual GfxDevice* GetDevice() = 0;
};
