#pragma once

#include "core/seams/Seam.h"

// The render objects' frame driver (subsystem 9): what the engine's frame
// needs of it. The stand-in draws no scene. Main thread only.
class FrameRenderSeam : public Seam<FrameRenderSeam> {
public:
    // Every visible scene drawn, inside the device's scene bracket and before
    // the window's overlay.
    virtual void RenderScenesForFrame() {}
};
