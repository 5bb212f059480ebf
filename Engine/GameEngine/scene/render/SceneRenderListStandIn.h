#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/render/SceneRenderList.h"

// The list a scene has while no render-object library is installed: it files
// nothing, and remembers what it was asked so that the scene's calls can be
// followed.
class SceneRenderListStandIn : public SceneRenderList {
public:
    struct Submission {
        RenderObjectInterface* mpObject;
        Camera* mpCamera;
        int mCullingMode;
        uint32_t mLayerMask;
        bool mbViewport;
    };

    void Submit(RenderObjectInterface& object, Camera* camera, int cullingMode, uint32_t layerMask,
                bool viewport) override
    {
        mSubmissions.push_back({&object, camera, cullingMode, layerMask, viewport});
    }
    void SortLayers(uint32_t layerMask) override
    {
        for (int layer = 0; layer < kLayerCount; ++layer)
            if (layerMask & (1u << layer))
                ++mSortCounts[size_t(layer)];
    }
    int CountInstances(uint32_t /*layerMask*/) const override { return 0; }
    void Clear() override
    {
        mSubmissions.clear();
        ++mClearCount;
    }

    std::vector<Submission> mSubmissions;
    std::array<int, kLayerCount> mSortCounts{};
    int mClearCount = 0;
};
