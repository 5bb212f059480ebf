// What the shadow settings do to a frame: the frame driver updates a scene's
// shadows only at the best effect tier and while shadows are not off.
#include <memory>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/DeviceRender.h"
#include "render/shadows/ShadowManager.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "scene/Scene.h"
#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"
#include "shell/GameEngine.h"

namespace renderfn_test {
namespace {

// A shadow manager counting its frame updates.
class CountingShadowManager : public ShadowManager {
public:
    CountingShadowManager(Scene* scene, int& updates) : ShadowManager(scene), mUpdates(updates) {}
    bool Update(std::span<const ShadowCasterRoot>) override
    {
        ++mUpdates;
        return false;
    }
    int& mUpdates;
};

// The renderer as installed for the scenes, whose shadow managers count their updates.
class ShadowCountingDevice : public DeviceSceneRender {
public:
    ShadowManager* ShadowManagerCreate(Scene* scene) override { return new CountingShadowManager(scene, mUpdates); }
    int mUpdates = 0;
};

class RenderShadowFrameTest : public RenderFunctionTest {
protected:
    void SetUp() override
    {
        RenderFunctionTest::SetUp();
        // Over the device the render library installed.
        mInstallCounting = std::make_unique<ScopedSeam<SceneRenderSeam>>(&mCounting);
        mTestDevice.Lend(mDevice.Get());
        RenderDevice::SetBackBufferSize(64, 36);
        AllLevelsValid(mEffects);
    }
    void TearDown() override
    {
        Scene::RemoveAll();
        mInstallCounting.reset();
        mTestDevice.Lend(nullptr);
        GameEngine::GetFrameHeap().Reset();
        RenderFunctionTest::TearDown();
    }

    // The shadow updates one frame of the driver asks for.
    int Frame()
    {
        const int before = mCounting.mUpdates;
        RenderDevice::BeginScene();
        FrameRenderDriver::RenderScenesForFrame();
        RenderDevice::EndScene();
        GameEngine::GetFrameHeap().Reset();
        return mCounting.mUpdates - before;
    }

    EffectManagerDouble mEffects;
    ShadowCountingDevice mCounting;
    std::unique_ptr<ScopedSeam<SceneRenderSeam>> mInstallCounting;
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create();
};

TEST_F(RenderShadowFrameTest, TheSampleGamesSettingsTurnShadowsOn)
{
    // As device creation leaves them: level 5 (effect tier 1), shadows off.
    RenderDevice::SetCurQualityLevel(5);
    RenderDevice::SetFXShadowsQuality(0);
    Scene& scene = NewScene("hall.scene");
    scene.Initialize();
    ASSERT_EQ(Frame(), 0);

    const struct {
        const char* call;
        int updates;
    } steps[] = {
        {"RenderSetCurQualityLevel(9)", 0}, // the best tier, shadows still off
        {"RenderSetFXShadowsRenderingQuality(2)", 1}, {"RenderSetFXShadowsRenderingQuality(1)", 1},
        {"RenderSetCurQualityLevel(6)", 0}, // shadows need the best tier
        {"RenderSetCurQualityLevel(9)", 1},           {"RenderSetFXShadowsRenderingQuality(0)", 0},
    };
    for (const auto& step : steps) {
        Run(step.call);
        EXPECT_EQ(Frame(), step.updates) << step.call;
    }
}

} // namespace
} // namespace renderfn_test
