#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/memory/LinearHeap.h"
#include "Install/EngineInstall.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"

// What the frame benchmarks share: a 16:9 device of the given height (the
// recording device with its trace off, or the headless OpenGL device), the
// libraries up to the render objects installed, and one visible scene with
// after effects on whose camera is `mCamera` unless the caller pushes
// another. A frame runs the frame driver inside the device's scene bracket
// (and presents, on OpenGL, so that the driver draws it) and rewinds the
// frame heap as the engine's frame does.
struct FrameBenchScene {
    explicit FrameBenchScene(int height, bool openGL = false) : mWidth(height * 16 / 9), mHeight(height)
    {
        GfxDevice* device = nullptr;
        if (openGL) {
            mGL = GLDevice::CreateHeadless(uint32_t(mWidth), uint32_t(mHeight), &mError);
            device = mGL.Get();
        } else {
            mDevice = RecordingDevice::Create(uint32_t(mWidth), uint32_t(mHeight));
            mDevice->GetTrace().SetEnabled(false);
            device = mDevice.Get();
        }
        RenderDevice::LendDevice(device);
        if (!device)
            return;
        RenderDevice::InvalidateRenderStateCache();
        RenderDevice::SetBackBufferSize(mWidth, mHeight);
        RenderDevice::AcquireBackBufferSurface();
        RenderDevice::ResetResolutionState();
        RenderDevice::BuildConfigurationTable();
        // The after effects' screen quads and the textures the engine makes.
        if (mGL)
            RenderDevice::InitStaticResources();
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Bench.scene");
        mpScene->mLook.mbAfterEffectEnabled = true;
        mpScene->Initialize();
        mpScene->PushCamera(&mCamera);
    }

    ~FrameBenchScene()
    {
        if (mpScene) {
            mpScene->Shutdown();
            mpScene.reset();
        }
        if (mGL)
            RenderDevice::ReleaseRenderGlobals();
        RenderDevice::ClearConfigurationTable();
        RenderDevice::ReleaseResolutionTargets();
        RenderDevice::LendDevice(nullptr);
        // Without a device this lets go of the back buffer it held.
        RenderDevice::AcquireBackBufferSurface();
        GameEngine::GetFrameHeap().Reset();
    }
    FrameBenchScene(const FrameBenchScene&) = delete;
    FrameBenchScene& operator=(const FrameBenchScene&) = delete;

    // False, with mError saying why, when the device could not be made.
    bool IsReady() const { return mpScene != nullptr; }
    GfxDevice* Device() const { return mGL ? static_cast<GfxDevice*>(mGL.Get()) : mDevice.Get(); }

    void Frame()
    {
        RenderDevice::BeginScene();
        FrameRenderDriver::RenderScenesForFrame();
        RenderDevice::EndScene();
        if (mGL)
            mGL->Present(nullptr);
        mpScene->EndFrame();
        // The bone palettes live in the frame heap.
        Z6EffectSkinningInterface::ResetMatrixCache();
        GameEngine::GetFrameHeap().Reset();
    }

    // The device calls of one frame (and its draw calls), counted on a traced
    // frame; on OpenGL the draw calls alone (and 0 calls).
    size_t CountDeviceCalls(size_t* draws = nullptr)
    {
        if (mGL) {
            mGL->ResetStats();
            Frame();
            if (draws)
                *draws = size_t(mGL->GetStats().mDraws);
            return 0;
        }
        mDevice->GetTrace().SetEnabled(true);
        mDevice->GetTrace().Clear();
        Frame();
        const size_t calls = mDevice->GetTrace().GetCalls().size();
        if (draws)
            *draws = mDevice->GetTrace().GetLines(eCallDraw).size();
        mDevice->GetTrace().SetEnabled(false);
        mDevice->GetTrace().Clear();
        return calls;
    }

    int mWidth;
    int mHeight;
    EngineInstallWithTypes<EngineLibrary::eRenderObjects> mEngine;
    GfxRef<RecordingDevice> mDevice; // null on OpenGL
    GfxRef<GLDevice> mGL;            // null on the recording device
    std::string mError;
    scene_test::NeutralCamera mCamera;
    std::unique_ptr<Scene> mpScene;
};
