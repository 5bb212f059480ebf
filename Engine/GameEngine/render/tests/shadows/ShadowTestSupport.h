#pragma once

#include <string>
#include <vector>

#include "Platform/gfx/recording/RecordingSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/ScopedTestDevice.h"
#include "render/shadows/ShadowCaster.h"
#include "render/shadows/ShadowManager.h"
#include "render/targets/RenderTargetPool.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "scene/lights/LightInstance.h"
#include "scene/lights/LightType.h"
#include "scene/render/RenderObjectInterface.h"
#include "scene/tests/ModuleTestSupport.h"

namespace shadow_test {

// A render object of the scene that casts shadows as the test says: its
// groups, constant alpha, local sphere and scale.
class TestCaster : public RenderObjectInterface, public ShadowCaster {
public:
    TestCaster(Scene& scene, std::vector<const char*> groups) : RenderObjectInterface(&scene)
    {
        for (const char* group : groups)
            mGroups.push_back(Symbol(group));
    }

    void SubmitToRenderLists(const RenderSubmitContext&) override {}
    ShadowCaster* GetShadowCaster() override { return this; }
    float GetScale() override { return mScale; }
    void GetAxisScale(Vector3& out) override { out = mAxisScale; }

    bool CastsShadows() const override { return mbCastShadows; }
    float GetAlphaStreamValue() const override { return mAlpha; }
    int GetLightGroupNameCount() const override { return int(mGroups.size()); }
    Symbol GetLightGroupName(int index) const override { return mGroups[size_t(index)]; }
    Sphere GetLocalBoundingSphere() override { return mSphere; }

    std::vector<Symbol> mGroups;
    bool mbCastShadows = true;
    float mAlpha = -1.0f;
    Sphere mSphere{Vector3(0.0f, 0.0f, 0.0f), 1.0f};
    float mScale = 1.0f;
    Vector3 mAxisScale{1.0f, 1.0f, 1.0f};
};

// Remembers every map the manager made ready to draw.
class RecordingShadowMaps {
public:
    struct Call {
        RenderObjectInterface* caster;
        Camera* camera;
        Z6RenderTarget* target;
        Z6ZBuffer* depthBuffer;
    };
    void Record(const ShadowManager& manager)
    {
        manager.ForEachMap([&](RenderObjectInterface& caster, Camera& camera, Z6RenderTarget& target) {
            mCalls.push_back({&caster, &camera, &target, manager.depthBuffer});
        });
    }
    std::vector<Call> mCalls;
};

// A scene with light agents (whose shadow cameras are the scene tests'
// FakeCameras), its shadow manager, and a recording device for the
// render-target pool; maps are recorded (Update), not drawn.
class ShadowTest : public scene_test::ModuleAgentTest {
protected:
    ScopedTestDevice mTestDevice;
    void SetUp() override
    {
        ModuleAgentTest::SetUp();
        PropertySet& prefs = NewSet("prefs.prop");
        prefs.SetKeyValue<bool>("Windowed", true, true);
        mpEngine->mhPrefs = prefs.GetHandleObjectInfo();
        NewSet("rendering_system.prop");
        ASSERT_TRUE(StartDevice());
        mpScene = &NewScene("Shadows.scene");
        mpScene->Initialize();
        mpManager = new ShadowManager(mpScene);
        mpScene->mpShadowManager = mpManager;
    }

    void TearDown() override
    {
        if (mpScene)
            mpScene->mpShadowManager = nullptr;
        delete mpManager;
        EXPECT_TRUE(RenderTargetPool::AllFree());
        RenderDevice::Shutdown();
        ModuleAgentTest::TearDown();
    }

    // The render device the maps are made on: a recording one here; a
    // fixture that draws them lends a real one.
    virtual bool StartDevice()
    {
        mSystem = GfxRef<RecordingSystem>::Adopt(new RecordingSystem);
        mTestDevice.UseSystem(*mSystem);
        return RenderDevice::CreateDevice(nullptr);
    }

    // A light agent of the scene in the given groups, set up.
    LightInstance& MakeLight(const char* name, int32_t type, std::vector<const char*> groups = {"default"})
    {
        return MakeLightIn(*mpScene, name, type, std::move(groups));
    }
    LightInstance& MakeLightIn(Scene& scene, const char* name, int32_t type = LightType::eDirectionalShadows,
                               std::vector<const char*> groups = {"default"})
    {
        return *ModuleOf<LightInstance>(*MakeLightAgent(scene, name, type, groups));
    }

    Scene& TheScene() { return *mpScene; }
    // The manager's update, and the maps it made ready recorded.
    bool Update()
    {
        const bool ready = mpManager->Update({});
        if (ready)
            mMaps.Record(*mpManager);
        return ready;
    }
    ShadowManager& Manager() { return *mpManager; }

    GfxRef<RecordingSystem> mSystem;
    Scene* mpScene = nullptr;
    ShadowManager* mpManager = nullptr;
    RecordingShadowMaps mMaps;
};

} // namespace shadow_test
