#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/instances/Z6RenderInst.h"
#include "scene/render/SceneRenderList.h"

class LinearHeap;

// The render instances one scene (or one viewport object) submits for a
// frame, in 27 layers; a layer is a drawing role the frame passes enable by
// mask, not a depth slice. Instances and sorted arrays live in the frame
// heap: the list owns no memory and is cleared at the end of each frame.
// Each scene has one (made through RenderObjectsSeam), each viewport module
// another. Main thread only.
class RenderList : public SceneRenderList {
public:
    static constexpr uint32_t kAllLayers = (1u << kLayerCount) - 1;
    // Sorted by key alone (depth pre-pass).
    static constexpr int kLayerPreZ = 0;
    // Blended; keeps filing order unless the render setting "Automatic Alpha
    // Sort" (RenderDevice::State().mAutomaticAlphaSort, read at device creation) is on.
    static constexpr int kLayerAlpha = 14;

    RenderList();

    // Builds the submit context (the culling mode of the kind, none for an
    // unknown kind) and lets the object file its instances.
    void Submit(RenderObjectInterface& object, Camera* camera, int cullingMode, uint32_t layerMask,
                bool viewport) override;

    // Pushes the instance at the head of the layer; false for a layer
    // outside 0..26 or no instance.
    bool AddInstance(int layer, Z6RenderInst* instance);

    // Builds the layer's sorted array in the frame heap; an empty layer keeps
    // the array it had (none after Clear).
    void SortLayer(int layer);
    void SortLayer(LinearHeap& heap, int layer);
    void SortLayers(uint32_t layerMask) override;
    void SortLayers(LinearHeap& heap, uint32_t layerMask);

    // Draws the layer's sorted array: each run of instances sharing an
    // effect pass-major, then the device default state block.
    void DrawLayer(int layer);
    void DrawLayers(uint32_t layerMask);

    int CountInstances(uint32_t layerMask) const override;
    void Clear() override;

    Z6RenderInst* GetLayerHead(int layer) const { return mpLayerHeads[size_t(layer)]; }
    // count + 1 elements, the last the end marker; null when not sorted.
    Z6RenderInst* const* GetSortedLayer(int layer) const { return mpSortedLayers[size_t(layer)]; }
    int GetInstanceCount(int layer) const { return mCounts[size_t(layer)]; }

private:
    std::array<Z6RenderInst*, kLayerCount> mpLayerHeads{};
    std::array<Z6RenderInst**, kLayerCount> mpSortedLayers{};
    std::array<int32_t, kLayerCount> mCounts{};
    Z6RenderInst mEndMarker;
};
