#pragma once

#include <cstdint>

class Camera;
class RenderList;
class Z6CullingModeInterface;

// What a render object is handed when it files its instances: the list, the
// layers the frame will draw, the camera the list is built for, the culling
// mode to test visibility with, and whether the list is a viewport module's.
struct RenderSubmitContext {
    RenderList* mpRenderList = nullptr;
    uint32_t mLayerMask = 0;
    Camera* mpCamera = nullptr;
    Z6CullingModeInterface* mpCullingMode = nullptr;
    bool mbViewport = false;
};
