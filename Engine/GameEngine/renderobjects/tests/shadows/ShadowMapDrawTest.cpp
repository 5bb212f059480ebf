// A shadow map drawn through the scene's list and one bucket: the caster
// alone, filed for the shadow camera on the shadow-map layer without
// culling, into its map over the shared depth buffer, both cleared first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/gfx/GfxTexture.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/targets/Z6RenderTarget.h"
#include "render/targets/Z6ZBuffer.h"
#include "render/tests/shadows/ShadowTestSupport.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/shadows/ShadowMapDraw.h"
#include "scene/seams/RenderObjectsSeam.h"

namespace {

using testing::HasSubstr;

class Lists : public RenderObjectsSeam {
public:
    std::unique_ptr<SceneRenderList> CreateRenderList() override { return std::make_unique<RenderList>(); }
};

// A caster that remembers the contexts it was filed with.
class WatchedCaster : public shadow_test::TestCaster {
public:
    using TestCaster::TestCaster;
    void SubmitToRenderLists(const RenderSubmitContext& context) override { mContexts.push_back(context); }
    std::vector<RenderSubmitContext> mContexts;
};

class ShadowMapDrawTest : public shadow_test::ShadowTest {
protected:
    Lists mLists;
};

TEST_F(ShadowMapDrawTest, EachMapDrawsItsCasterAloneOnTheShadowMapLayer)
{
    ScopedSeam<RenderObjectsSeam> lists(&mLists);
    Scene& scene = NewScene("Lit.scene");
    scene.Initialize();
    ShadowManager manager(&scene);
    scene.mpShadowManager = &manager;
    auto* sun = &MakeLightIn(scene, "Sun");
    WatchedCaster first(scene, {"default"});
    WatchedCaster second(scene, {"default"});

    auto* device = static_cast<RecordingDevice*>(RenderDevice::GetDevice());
    device->GetTrace().Clear();
    ASSERT_TRUE(manager.Update({}));
    ShadowMapDraw::DrawShadowMaps(manager);
    for (WatchedCaster* caster : {&first, &second}) {
        ASSERT_EQ(caster->mContexts.size(), 1u);
        const RenderSubmitContext& context = caster->mContexts[0];
        EXPECT_EQ(context.mLayerMask, 1u << ShadowMapDraw::kShadowMapLayer);
        EXPECT_EQ(context.mpCullingMode, Z6CullingModeInterface::GetCullingMode(Z6CullingModeInterface::eNone));
        EXPECT_EQ(context.mpRenderList, &scene.GetRenderList());
    }
    EXPECT_EQ(first.mContexts[0].mpCamera, sun->GetShadowCamera(0));
    EXPECT_EQ(second.mContexts[0].mpCamera, sun->GetShadowCamera(1));

    // Each map is bound over the shared depth buffer and cleared white, the
    // depth cleared too (in the same clear, or left out where the buffer
    // holds the cleared values still).
    std::vector<Z6RenderTarget*> maps;
    ASSERT_TRUE(manager.GetShadowTargets(maps));
    const std::vector<std::string> targets = device->GetTrace().GetLines(eCallTarget);
    const std::vector<std::string> clears = device->GetTrace().GetLines(eCallClear);
    for (Z6RenderTarget* map : maps) {
        GfxRef<GfxSurface> surface;
        ASSERT_EQ(map->GetTexture().GetD3DTexture()->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf()), eResultOk);
        EXPECT_THAT(targets,
                    testing::Contains(HasSubstr("SetRenderTarget(0, " + RecordingDevice::LabelOf(surface.Get()))));
    }
    EXPECT_THAT(targets, testing::Contains(HasSubstr("SetDepthStencilSurface(" +
                                                     RecordingDevice::LabelOf(manager.depthBuffer->GetSurface()))));
    EXPECT_EQ(std::count_if(clears.begin(), clears.end(),
                            [](const std::string& line) {
                                return line.find("Target") != std::string::npos &&
                                       line.find(", 0xFFFFFFFF, 1, 0)") != std::string::npos;
                            }),
              2);
    // The scene's list is left empty for the frame's own build.
    EXPECT_EQ(scene.GetRenderList().CountInstances(RenderList::kAllLayers), 0);
    manager.ReleaseShadowTargets();
    scene.mpShadowManager = nullptr;
}

} // namespace
