#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/memory/LinearHeap.h"
#include "core/object/WeakPointer.h"
#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "Platform/os/PosixFileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/params/EffectStaticTextures.h"
#include "render/targets/RenderTargetPool.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/effects/ShippedEffectsGLFixture.h"
#include "renderobjects/tests/meshobject/MeshObjectTestSupport.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightType.h"
#include "scene/nodes/Node.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"
#include "shell/seams/FrameRenderSeam.h"
#include "shell/seams/RenderSeam.h"

namespace meshscene_test {

// A perspective camera looking along its agent's +z (up +y), as the cameras'
// subsystem builds its view; everything counts as in view.
class AgentCamera : public scene_test::NeutralCamera {
public:
    explicit AgentCamera(Agent* agent) : mpAgent(agent) {}

    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(mpAgent.get()); }
    float GetFOV() const override { return mFovDegrees; }
    const Matrix4& GetViewMatrix() override
    {
        const Transform world = mpAgent.get() ? mpAgent->GetWorldTransform() : Transform();
        const Vector3& eye = world.mTrans;
        Matrix4::LookAt(mView, eye, eye + world.mRot.Rotate(Vector3(0.0f, 0.0f, 1.0f)),
                        world.mRot.Rotate(Vector3(0.0f, 1.0f, 0.0f)));
        return mView;
    }
    const Matrix4& GetProjectionMatrix() override
    {
        Matrix4::PerspectiveFovRH(mProjection, mFovDegrees * 3.14159265f / 180.0f, RenderDevice::GetAspectRatio(),
                                  mNear, mFar);
        return mProjection;
    }
    float GetFarClip() const override { return mFar; }

    WeakPointer<Agent> mpAgent;
    float mFovDegrees = 45.0f;
    float mNear = 0.5f;
    float mFar = 50.0f;

private:
    Matrix4 mView;
    Matrix4 mProjection;
};

// Scenes of mesh agents, light agents and a camera agent drawn by the frame
// driver with the effects the build made, on a traced recording device of
// the scene's size unless a derived fixture lends another (SceneDevice).
// Meshes are our own text descriptions; textures are made by the test.
class MeshSceneTest : public meshobject_test::MeshObjectTest {
protected:
    static constexpr uint32_t kWidth = 96;
    static constexpr uint32_t kHeight = 72;

    // The device the scene draws on.
    virtual GfxDevice* SceneDevice() { return mSceneDevice.Get(); }

    void SetUp() override
    {
        MeshObjectTest::SetUp();
        // Objects draw only while the game has a window.
        mpWindow = std::make_unique<render_test::SizedWindow>(int(kWidth), int(kHeight));
        InstallRender();
        InstallRenderObjects();
        mbInstalled = true;
        // The small recording device the mesh tests lend gives way to the scene's.
        mSceneDevice = RecordingDevice::Create(kWidth, kHeight);
        mTestDevice.Lend(SceneDevice());
        GfxCaps caps;
        ASSERT_EQ(SceneDevice()->GetDeviceCaps(caps), eResultOk);
        ASSERT_TRUE(RenderDevice::CheckShaderCaps(caps));
        RenderDevice::InvalidateRenderStateCache();
        RenderDevice::SetBackBufferSize(int(kWidth), int(kHeight));
        RenderDevice::AcquireBackBufferSurface();
        RenderDevice::ResetResolutionState();
        RenderDevice::BuildConfigurationTable();
        RenderDevice::ResetCameraStill();
        EffectLayerState::Get().Reset();
        GetMetaClassDescription<Z6EffectBinary>();
        mpEffects = new DirectoryPosix;
        mpEffects->Init(PosixFileSystem::ToEngineFolder(VELMORA_EFFECTS_DIR), false, 0);
        mFileSys.AddDirectory(mpEffects, false);
        ASSERT_TRUE(Z6EffectManagerImpl::Initialize());
        mbEffects = true;
        mpWhite = AddTexture("velmora_white.d3dtx", 1, 1, {0xFFFFFFFFu});
        EffectStaticTextures::Get().mpWhite = mpWhite.GetObject();
        mpScene = &NewScene("MeshScene.scene");
        mpScene->mLook.mbAfterEffectEnabled = false;
        mpScene->Initialize();
    }

    void TearDown() override
    {
        // The screen quads hold effect data the effect manager's shutdown frees.
        if (mbStaticResources)
            RenderDevice::ReleaseRenderGlobals();
        EffectStaticTextures::Get().mpWhite = nullptr;
        mpCameraAgentCamera.reset();
        mpWhite = Handle<Z6Texture>();
        if (mbEffects)
            ShutdownEffectManager();
        if (mpEffects) {
            mFileSys.RemoveDirectory(mpEffects);
            delete mpEffects;
        }
        Scene::RemoveAll();
        GameEngine::GetFrameHeap().Reset();
        RenderDevice::ClearConfigurationTable();
        RenderDevice::ReleaseResolutionTargets();
        RenderDevice::ResetCameraStill();
        EffectLayerState::Get().Reset();
        if (mbInstalled) {
            UninstallRenderObjects();
            UninstallRender();
        }
        mpWindow.reset();
        MeshObjectTest::TearDown();
        mSceneDevice.Reset();
    }

    // A texture of `width` x `height` texels (0xAARRGGBB, rows downwards) in
    // the cache under `name`, sampled unfiltered and clamped.
    Handle<Z6Texture> AddTexture(const char* name, int width, int height, const std::vector<uint32_t>& texels)
    {
        Handle<Z6Texture> texture = MeshObjectTest::AddTexture(name);
        EXPECT_TRUE(effect_test::MakeTexture(*texture.GetObject(), width, height, texels)) << name;
        return texture;
    }

    // Draws the scene through the after-effect passes, as games do (a scene
    // without them draws no shadows), with the device's static resources
    // that the passes' screen quads need.
    void UseAfterEffects()
    {
        mpScene->mLook.mbAfterEffectEnabled = true;
        if (!mbStaticResources)
            RenderDevice::InitStaticResources();
        mbStaticResources = true;
    }

    // The camera agent at `eye`, turned to look at `at`, as the scene's camera.
    AgentCamera& PlaceCamera(const Vector3& eye, const Vector3& at)
    {
        mCameraAgent = MakeAgent(*mpScene, "camera");
        Agent::SetupPendingAgents();
        Place(*mCameraAgent, eye, LookRotation(at - eye));
        mpCameraAgentCamera = std::make_unique<AgentCamera>(mCameraAgent.get());
        mpScene->PushCamera(mpCameraAgentCamera.get());
        return *mpCameraAgentCamera;
    }

    // A light agent of the type in the default group at `position`, turned
    // to look along `direction`, with its colour and reach.
    Ptr<Agent> AddLight(const char* name, int32_t type, const Vector3& position, const Vector3& direction,
                        const Color& color, float reach = 30.0f)
    {
        Ptr<Agent> light = MakeLightAgent(*mpScene, name, type);
        Place(*light, position, LookRotation(direction));
        SetKey(*light, "Light Color", color);
        SetKey(*light, "Light Max Distance", reach);
        return light;
    }

    // A mesh agent of the scene drawing the described mesh at `position`.
    Ptr<Agent> AddMeshAgent(const char* name, const std::string& description, const Vector3& position,
                            const Quaternion& rotation = Quaternion(), const std::function<void(D3DMesh&)>& change = {})
    {
        const std::string meshName = std::string(name) + ".d3dmesh";
        Handle<D3DMesh> mesh = AddMesh(description, meshName.c_str(), change);
        Ptr<Agent> agent = MakeModuleAgent(*mpScene, name, {AgentModules::eRenderable});
        if (!ModuleOf<RenderObject_Mesh>(*agent))
            RenderObject_Mesh::AttachToAgent(agent, ModuleFile(AgentModules::eRenderable));
        Agent::SetupPendingAgents();
        Place(*agent, position, rotation);
        SetKey(*agent, "D3D Mesh", mesh);
        EXPECT_NE(ModuleOf<RenderObject_Mesh>(*agent), nullptr) << name;
        return agent;
    }

    // Skins the mesh on the graphics card: vertex i wholly to entry i % n of
    // one palette naming the n bones, every triangle set through it.
    static void SkinToBones(D3DMesh& mesh, const std::vector<const char*>& bones)
    {
        const int count = mesh.GetVertexCount();
        std::vector<float> weights(size_t(count) * 3, 0.0f);
        std::vector<uint8_t> indices(size_t(count) * 4, 0);
        for (int i = 0; i < count; ++i) {
            weights[size_t(i) * 3] = 1.0f;
            indices[size_t(i) * 4] = uint8_t(size_t(i) % bones.size());
        }
        FillBuffer(mesh, D3DMesh::eBlendWeight, weights.data(), count, 12);
        FillBuffer(mesh, D3DMesh::eBlendIndex, indices.data(), count, 4);
        mesh.mbDeformable = true;
        mesh.mBonePalettes.AddDefault();
        for (const char* bone : bones) {
            D3DMesh::PaletteEntry entry;
            entry.mBoneName = Symbol(bone);
            mesh.mBonePalettes[0].Add(entry);
        }
        for (D3DMesh::TriangleSet& set : mesh.mTriangleSets)
            set.mBonePaletteIndex = 0;
    }

    static void FillBuffer(D3DMesh& mesh, D3DMesh::VertexBufferSlot slot, const void* data, int count, int size)
    {
        const D3DMesh::SlotInfo& info = D3DMesh::kSlots[slot];
        Z6VertexBuffer& buffer = mesh.CreateVertexBuffer(slot);
        buffer.Create(count, size, info.mKind, 0);
        buffer.SetVertexComponent(info.mComponent, 0, info.mCount, info.mType);
        ASSERT_TRUE(buffer.Lock() && buffer.GetLockedData());
        std::memcpy(buffer.GetLockedData(), data, size_t(count) * size_t(size));
        buffer.Unlock();
    }

    static void Place(Agent& agent, const Vector3& position, const Quaternion& rotation)
    {
        agent.GetNode()->SetWorldPosition(position);
        agent.GetNode()->SetWorldRotation(rotation);
    }

    // The rotation that turns +z to `direction` without roll: pitch about x, then yaw about y.
    static Quaternion LookRotation(const Vector3& direction)
    {
        const float level = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        const Quaternion pitch(Vector3(1.0f, 0.0f, 0.0f), std::atan2(-direction.y, level));
        const Quaternion yaw(Vector3(0.0f, 1.0f, 0.0f), std::atan2(direction.x, direction.z));
        return yaw * pitch;
    }

    // One frame as the engine's frame runs it, without the present, so the
    // back buffer can be read afterwards.
    void Frame()
    {
        RenderSeam& render = RenderSeam::Get();
        render.ResetFrameStats();
        mpScene->PrepareToRender();
        render.ClearFrame();
        render.BeginScene();
        render.EffectManagerFrameUpdate();
        FrameRenderSeam::Get().RenderScenesForFrame();
        EXPECT_TRUE(RenderTargetPool::AllFree());
        render.EndScene();
        render.Z6EffectSkinningInterfaceResetMatrixCache();
        mpScene->EndFrame();
        GameEngine::GetFrameHeap().Reset();
    }

    // Console lines of the render channel (the device, effects, drawing) and
    // effects that did not load (printed on no channel).
    std::vector<std::string> ProblemLines()
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
            // The static resources announce their lookup texture as they are made.
            if (line.text.rfind("Setup Bumpmap Lookup", 0) == 0)
                continue;
            if (line.channel == "Render" || line.text.find("Failed to load effect") != std::string::npos)
                lines.push_back(line.text);
        }
        return lines;
    }

    GfxRef<RecordingDevice> mSceneDevice;
    bool mbStaticResources = false;
    Scene* mpScene = nullptr;
    Ptr<Agent> mCameraAgent;
    std::unique_ptr<AgentCamera> mpCameraAgentCamera;
    Handle<Z6Texture> mpWhite;

private:
    std::unique_ptr<render_test::SizedWindow> mpWindow;
    DirectoryPosix* mpEffects = nullptr;
    bool mbInstalled = false;
    bool mbEffects = false;
};

} // namespace meshscene_test
