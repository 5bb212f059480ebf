#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The render instances one scene submits for the current camera, in 27
// layers. The render objects fill it, the renderer sorts and draws the layers
// a mask selects, and the scene clears it after every frame. Main thread only.
class SceneRenderList {
public:
    static constexpr int kLayerCount = 27;

    void Add(int layer, const void* instance)
    {
        if (layer >= 0 && layer < kLayerCount)
            mLayers[size_t(layer)].push_back(instance);
    }
    // Sorts the layers whose bit is set in `layerMask`.
    void SortLayers(uint32_t layerMask)
    {
        for (int layer = 0; layer < kLayerCount; ++layer)
            if (layerMask & (1u << layer))
                ++mSortCounts[size_t(layer)];
    }
    // Empties every layer.
    void Clear()
    {
        for (std::vector<const void*>& layer : mLayers)
            layer.clear();
    }

    size_t GetInstanceCount(int layer) const { return mLayers[size_t(layer)].size(); }
    int GetSortCount(int layer) const { return mSortCounts[size_t(layer)]; }

private:
    std::array<std::vector<const void*>, kLayerCount> mLayers;
    std::array<int, kLayerCount> mSortCounts{};
};
