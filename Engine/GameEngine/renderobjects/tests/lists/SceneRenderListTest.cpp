#include <gtest/gtest.h>

#include "core/memory/LinearHeap.h"
#include "Install/EngineInstall.h"
#include "renderobjects/buckets/Z6RenderBucket.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "renderobjects/tests/objects/RenderObjectTestSupport.h"
#include "scene/tests/SceneTestSupport.h"
#include "shell/GameEngine.h"

namespace {

using renderobjects_test::BaseObject;
using renderobjects_test::RealRenderLists;

class SceneRenderListTest : public scene_test::SceneTest {
protected:
    void TearDown() override
    {
        GameEngine::GetFrameHeap().Reset();
        scene_test::SceneTest::TearDown();
    }
    Camera* TheCamera() { return reinterpret_cast<Camera*>(&mCameraStandIn); }
    int mCameraStandIn = 0;
};

// A scene files its objects into a real render list, which sorts the frame's
// layers, and empties it at the end of the frame.
TEST_F(SceneRenderListTest, TheSceneFilesItsObjectsIntoItsRenderList)
{
    RealRenderLists lists;
    Scene& scene = NewScene("Dock.scene");
    auto* list = dynamic_cast<RenderList*>(&scene.GetRenderList());
    ASSERT_NE(list, nullptr);
    BaseObject object(&scene);
    object.SetRenderLayer(-2);
    uint32_t mask = 1u << 3 | 1u << 14;
    FrameRenderDriver::BuildSceneLists(scene, TheCamera(), 0, mask);

    ASSERT_EQ(object.mContexts.size(), 1u);
    const RenderSubmitContext& context = object.mContexts[0];
    EXPECT_EQ(context.mpRenderList, list);
    EXPECT_EQ(context.mLayerMask, mask);
    EXPECT_EQ(context.mpCamera, TheCamera());
    EXPECT_EQ(context.mpCullingMode, Z6CullingModeInterface::GetCullingMode(0));
    EXPECT_FALSE(context.mbViewport);
    // The base files one effectless instance opaque and one blended, at its layer.
    EXPECT_EQ(list->CountInstances(mask), 2);
    ASSERT_NE(list->GetSortedLayer(3), nullptr);
    ASSERT_NE(list->GetSortedLayer(14), nullptr);
    EXPECT_EQ(list->GetSortedLayer(3)[0]->mKey >> 62, 3u);
    EXPECT_EQ(list->GetSortedLayer(14)[0]->mKey >> 62, 1u);
    EXPECT_EQ(list->GetSortedLayer(3)[0]->mKey >> 46 & 0xFFFF, 32768u - 2);
    EXPECT_EQ(list->GetSortedLayer(3)[0]->mpEffect, nullptr);

    // A bucket finds the scene's list.
    LinearHeap heap(4096);
    Z6RenderBucket bucket(heap, nullptr, true, nullptr);
    bucket.AddSceneRenderList(scene);
    EXPECT_EQ(bucket.GetManagerPassCount(), 1);

    scene.EndFrame();
    EXPECT_EQ(list->CountInstances(RenderList::kAllLayers), 0);
    EXPECT_EQ(list->GetSortedLayer(3), nullptr);
}

TEST_F(SceneRenderListTest, InstallingGivesNewScenesARenderListAndUninstallingTakesItBack)
{
    InstallRenderObjects();
    Scene& real = NewScene("Real.scene");
    UninstallRenderObjects();
    Scene& standIn = NewScene("StandIn.scene");
    EXPECT_NE(dynamic_cast<RenderList*>(&real.GetRenderList()), nullptr);
    EXPECT_EQ(dynamic_cast<RenderList*>(&standIn.GetRenderList()), nullptr);
    // A stand-in list is no render list: a bucket adds nothing for it.
    LinearHeap heap(4096);
    Z6RenderBucket bucket(heap, nullptr, true, nullptr);
    bucket.AddSceneRenderList(standIn);
    EXPECT_EQ(bucket.GetManagerPassCount(), 0);
}

} // namespace
