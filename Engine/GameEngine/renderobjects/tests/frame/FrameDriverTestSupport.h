#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/DeviceRender.h"
#include "render/effects/params/ScreenSpaceFrameValues.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/targets/RenderTargetPool.h"
#include "render/tests/aftereffects/PassEffectManager.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "renderobjects/objects/RenderObject_Viewport.h"
#include "renderobjects/tests/objects/RenderObjectTestSupport.h"
#include "scene/tests/AgentTestSupport.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"

namespace frame_test {

// A scene camera on an agent (or none), with the motion thresholds, the
// delay request and the FX switch the test sets.
class MotionCamera : public scene_test::NeutralCamera {
public:
    Ptr<Agent> GetAgent() const override { return mpAgent; }
    bool GetAfterEffects(CameraAfterEffects& out) override
    {
        out = CameraAfterEffects();
        out.mbFXEnabled = mbFX;
        return true;
    }
    bool GetUseMoveThreshold() const override { return mbUseMove; }
    float GetMoveThreshold() const override { return mMove; }
    bool GetUseRotateThreshold() const override { return mbUseRotate; }
    float GetRotateThreshold() const override { return mRotate; }
    bool GetDelayMotionBlur() const override { return mbDelay; }
    void ResetDelayMotionBlur() override { mbDelay = false; }

    Ptr<Agent> mpAgent;
    bool mbFX = false;
    bool mbUseMove = false;
    float mMove = 0.0f;
    bool mbUseRotate = false;
    float mRotate = 0.0f;
    bool mbDelay = false;
};

// Scenes with real render lists on a windowed recording device of 800 x 450,
// the render globals as a process starts with them. A frame runs the
// driver inside the device's scene bracket, presents, ends the scenes'
// frames and rewinds the frame heap, as the engine's frame does.
class FrameDriverTest : public scene_test::AgentTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        AgentTest::SetUp();
        mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
        mTestDevice.UseSystem(*mSystem);
        NewSet("rendering_system.prop");
        PropertySet& prefs = NewSet("prefs.prop");
        prefs.SetKeyValue<bool>("Windowed", true, true);
        mpEngine->mhPrefs = prefs.GetHandleObjectInfo();
        ASSERT_TRUE(RenderDevice::CreateDevice(nullptr));
        // Full effects and high post quality: every pass can run.
        RenderDevice::SetCurQualityLevel(9);
        RenderDevice::ResetCameraStill();
        Trace().Clear();
    }

    void TearDown() override
    {
        mViewports.clear();
        Scene::RemoveAll();
        RenderDevice::ResetCameraStill();
        ScreenSpaceFrameValues::Get() = ScreenSpaceFrameValues();
        RenderDevice::Shutdown();
        GameEngine::GetFrameHeap().Reset();
        AgentTest::TearDown();
    }

    RecordingDevice* Device() const { return static_cast<RecordingDevice*>(RenderDevice::GetDevice()); }
    RecordingTrace& Trace() { return Device()->GetTrace(); }

    // An active scene whose camera is `camera` (the fixture's own by default).
    Scene& ActiveScene(const char* name, bool afterEffects, Camera* camera = nullptr)
    {
        Scene& scene = NewScene(name, mSceneCount++);
        scene.mLook.mbAfterEffectEnabled = afterEffects;
        scene.Initialize();
        scene.PushCamera(camera ? camera : &mCamera);
        return scene;
    }

    // A viewport object of the scene at pixel column x, 10 x 10.
    RenderObject_Viewport& AddViewport(Scene& scene, float x)
    {
        auto viewport = std::make_unique<RenderObject_Viewport>();
        viewport->mpScene = &scene;
        viewport->SetViewportRelative(false);
        viewport->SetViewportOrigin(Vector2(x, 0.0f));
        viewport->SetViewportSize(Vector2(10.0f, 10.0f));
        scene.AddViewportObject(viewport.get());
        mViewports.push_back(std::move(viewport));
        return *mViewports.back();
    }

    void Frame()
    {
        RenderDevice::BeginScene();
        FrameRenderDriver::RenderScenesForFrame();
        EXPECT_TRUE(RenderTargetPool::AllFree());
        RenderDevice::EndScene();
        RenderDevice::Present();
        for (Scene* scene = Scene::GetSceneList().GetHead(); scene; scene = Scene::SceneList::Next(scene))
            scene->EndFrame();
        GameEngine::GetFrameHeap().Reset();
    }

    // Trace lines that contain `part`.
    std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : Trace().GetLines())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // Every effect loads and is valid, so each quality level can be chosen.
    aftereffect_test::PassEffectManager mEffects;
    renderobjects_test::RealRenderLists mLists;
    // The device as the render library installs it, for the shell's frame.
    DeviceRender mDevice;
    ScopedSeam<RenderSeam> mInstallDevice{&mDevice};
    GfxRef<RecordingSystem> mSystem;
    MotionCamera mCamera;
    std::vector<std::unique_ptr<RenderObject_Viewport>> mViewports;
    int mSceneCount = 0;
};

} // namespace frame_test
