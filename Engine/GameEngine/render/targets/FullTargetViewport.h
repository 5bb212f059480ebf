#pragma once

#include "render/device/RenderDevice.h"
#include "render/device/ViewportRect.h"
#include "render/targets/Z6RenderTarget.h"

// A viewport over the whole of `target` while a pass binds and clears it;
// the viewport before comes back when it goes. Main thread only.
class FullTargetViewport {
public:
    explicit FullTargetViewport(const Z6RenderTarget& target)
    {
        RenderDevice::GetViewport(mSaved);
        ViewportRect full;
        full.width = target.GetWidth();
        full.height = target.GetHeight();
        RenderDevice::SetViewport(full);
    }
    ~FullTargetViewport() { RenderDevice::SetViewport(mSaved); }
    FullTargetViewport(const FullTargetViewport&) = delete;
    FullTargetViewport& operator=(const FullTargetViewport&) = delete;

private:
    ViewportRect mSaved;
};
