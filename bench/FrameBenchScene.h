#pragma once

#include <cstddef>
#include <memory>

#include "core/memory/LinearHeap.h"
#include "Install/EngineInstall.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/frame/FrameRenderDriver.h"
#include "scene/cameras/Camera.h"
#include "scene/Scene.h"
#include "scene/tests/NeutralCamera.h"
#include "shell/GameEngine.h"

// What the frame benchmarks share: a 16:9 recording device of the given
// height with its trace off, the libraries up to the render objects
// installed, and one visible scene with after effects on whose camera is
// `mCamera` unless the caller pushes another. A frame runs the frame driver
// inside the device's scene bracket and rewinds the frame heap.
struct FrameBenchScene {
    explicit FrameBenchScene(int height) : mWidth(height * 16 / 9), mHeight(height)
    {
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
        RenderDevice::SetBackBufferSize(mWidth, mHeight);
        RenderDevice::AcquireBackBufferSurface();
        RenderDevice::ResetResolutionState();
        RenderDevice::BuildConfigurationTable();
        mpScene = std::make_unique<Scene>();
        mpScene->SetName("Bench.scene");
        mpScene->mLook.mbAfterEffectEnabled = true;
        mpScene->Initialize();
        mpScene->PushCamera(&mCamera);
    }

    ~FrameBenchScene()
    {
        mpScene->Shutdown();
        mpScene.reset();
        RenderDevice::ClearConfigurationTable();
        RenderDevice::ReleaseResolutionTargets();
        RenderDevice::LendDevice(nullptr);
        GameEngine::GetFrameHeap().Reset();
    }
    FrameBenchScene(const FrameBenchScene&) = delete;
    FrameBenchScene& operator=(const FrameBenchScene&) = delete;

    void Frame()
    {
        RenderDevice::BeginScene();
        FrameRenderDriver::RenderScenesForFrame();
        RenderDevice::EndScene();
        mpScene->EndFrame();
        GameEngine::GetFrameHeap().Reset();
    }

    // The device calls of one frame (and its draw calls), counted on a traced frame.
    size_t CountDeviceCalls(size_t* draws = nullptr)
    {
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
    EngineInstall<EngineLibrary::eRenderObjects> mEngine;
    GfxRef<RecordingDevice> mDevice = RecordingDevice::Create(uint32_t(mWidth), uint32_t(mHeight));
    scene_test::NeutralCamera mCamera;
    std::unique_ptr<Scene> mpScene;
};
