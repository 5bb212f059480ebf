#pragma once

#include <cstdint>

class Camera;
class RenderObjectInterface;

// A scene's render list as the scene sees it: the render instances of one
// frame in 27 layers. The render objects' library makes the real one
// (`RenderList`) through RenderObjectsSeam; the scene hands it its objects, has
// it sort the layers a frame draws and clears it after every frame. Main
// thread only.
class SceneRenderList {
public:
    static constexpr int kLayerCount = 27;

    SceneRenderList() = default;
    SceneRenderList(const SceneRenderList&) = delete;
    SceneRenderList& operator=(const SceneRenderList&) = delete;
    virtual ~SceneRenderList() = default;

    // Lets the object file its instances into this list for the camera:
    // culling mode 0 default, 1 none, 2 shadows; `viewport` for a viewport
    // module's list.
    virtual void Submit(RenderObjectInterface& object, Camera* camera, int cullingMode, uint32_t layerMask,
                        bool viewport) = 0;
    // Sorts the layers whose bit is set.
    virtual void SortLayers(uint32_t layerMask) = 0;
    virtual int CountInstances(uint32_t layerMask) const = 0;
    // Empties every layer.
    virtual void Clear() = 0;
};
