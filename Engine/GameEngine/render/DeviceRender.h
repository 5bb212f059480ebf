/*
 * Adapters through which the shell, the resource cache and the scenes reach the renderer by
 * abstract interfaces. They declare no data members: calls forward to static functions of the
 * device and its neighbours, or read and write the shared device state, so separate instances
 * would act on the same device. The few bodies that do more than forward convert arguments, check
 * a handle's type before casting, or query the graphics adapter.
 */
#pragma once

#include <cstdint>

#include "Platform/gfx/GfxSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceInternals.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/params/Z6EffectSkinningInterface.h"
#include "render/resources/Z6RenderResource.h"
#include "render/screenspace/ProjectionCameras.h"
#include "render/shadows/ShadowManager.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "render/targets/RenderTargetPool.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "resource/seams/ResourceRenderSeam.h"
#include "scene/seams/SceneRenderSeam.h"
#include "shell/seams/RenderSeam.h"

// The render device as the RenderSeam the shell calls (installed by
// InstallRender, as the two below).
class DeviceRender : public RenderSeam {
public:
    void Z6RenderStateBlockInitFieldTable() override { Z6RenderStateBlock::InitFieldTable(); }
    void Z6SamplerStateBlockInitFieldTable() override { Z6SamplerStateBlock::InitFieldTable(); }
    bool CreateDevice(void* windowHandle) override { return RenderDevice::CreateDevice(windowHandle); }
    void ClearConfigurationTable() override { RenderDevice::ClearConfigurationTable(); }
    void BuildConfigurationTable() override { RenderDevice::BuildConfigurationTable(); }
    void ResetResolutionState() override { RenderDevice::ResetResolutionState(); }

    void SetScaledFrameBufferEnabled(bool enabled) override
    {
        RenderDeviceInternals::State().mScaledFrameBufferEnabled = enabled;
    }
    // Only stores the factor. The enabled flag is separate, so a factor set while scaling is off
    // does not turn it on.
    void SetScaledFrameBufferFactor(float factor) override
    {
        RenderDeviceInternals::State().mScaledFrameBufferFactor = factor;
    }
    void SetWindowed(bool windowed) override { RenderDevice::SetWindowed(windowed); }
    bool IsWindowed() override { return RenderDevice::State().mWindowed; }
    void ToggleWindowed(bool store) override { RenderDevice::ToggleWindowed(store); }
    void SetWindowSize(const Vector2& size) override { RenderDevice::SetWindowSize(size); }
    void GetResolution(int& width, int& height) override { RenderDevice::GetResolution(width, height); }
    bool GetForceAspect() override { return RenderDevice::State().mForceAspect; }
    void GetViewportRect(Rect& out) override { RenderDevice::GetViewportRect(out); }
    void RenderCursor(std::span<const CursorPicture> cursors) override { RenderDevice::RenderCursor(cursors); }
    void ClearProjectionCameras() override { ProjectionCameras::Clear(); }

    // While a reset is due the frame only presents, which resets.
    bool IsDeviceLost() override { return RenderDevice::State().mResetRequested; }
    void Present() override { RenderDevice::Present(); }
    void ClearFrame() override { RenderDevice::ClearFrame(); }
    void BeginScene() override { RenderDevice::BeginScene(); }
    void EndScene() override { RenderDevice::EndScene(); }
    // The leading :: picks the free function. Without it the name would find this member first,
    // and the call would recurse without end.
    void EffectManagerFrameUpdate() override { ::EffectManagerFrameUpdate(); }
    void Z6EffectSkinningInterfaceResetMatrixCache() override { Z6EffectSkinningInterface::ResetMatrixCache(); }
    void Z6EffectSkinningInterfaceShutdownCache() override { Z6EffectSkinningInterface::ShutdownCache(); }
    // The index is dropped, so every value leads to the same device call.
    bool BeginViewport(int /*index*/) override { return RenderDevice::BeginViewport(); }
    void EndViewport() override { RenderDevice::EndViewport(); }
    void SetOverlayRenderStateBlock() override
    {
        // The window overlay is drawn next.
        RenderDevice::MarkPass("Overlay");
        // Sets the default block in place of whatever the preceding pass left, so the overlay does
        // not depend on which pass ran before it.
        RenderDevice::SetRenderStateBlock(RenderDevice::State().mDefaultRenderStateBlock);
    }

    // The splash: loaded as a texture, drawn as a 16:9 image (the shell's
    // 1 and 0 are keepAspect and flipVertical).
    bool LoadTexture(const String& name, HandleBase& out) override
    {
        // The handle is set before the outcome is known, so after a false return a caller should
        // not count on what it held earlier.
        out.SetObject(name, GetMetaClassDescription<Z6Texture>());
        return out.GetObject() != nullptr;
    }
    void RenderFullscreenTexture(const HandleBase& texture, const Color& colour, float keepAspect,
                                 float flipVertical) override
    {
        // HandleBase does not fix the object's type at compile time, so this test is what makes
        // the static_cast below valid. A handle of another type draws nothing. A texture handle
        // whose object is null still passes, and the null goes on to the device.
        if (texture.GetTypeDescription() != GetMetaClassDescription<Z6Texture>())
            return;
        // Any value other than zero counts as true: 1.0 and 0.5 both switch an option on, and only
        // 0.0 switches it off.
        RenderDevice::RenderFullscreenTexture(static_cast<Z6Texture*>(texture.GetObject()), colour, keepAspect != 0.0f,
                                              flipVertical != 0.0f);
    }

    void Shutdown() override { RenderDevice::Shutdown(); }
    void ReleaseResolutionTargets() override { RenderDevice::ReleaseResolutionTargets(); }

    MetaClassDescription* GetZ6TextureHandleDescription() override
    {
        // This describes the handle type, not the texture itself, whose description LoadTexture
        // and RenderFullscreenTexture use.
        return GetMetaClassDescription<Handle<Z6Texture>>();
    }

    // Returns false when the graphics interface or the device is absent, or when the query fails.
    // The three outputs are written only after success, so on false they keep the caller's values.
    bool GetAdapterDescription(String& name, uint64_t& videoMemory, uint64_t& dedicatedMemory) override
    {
        GfxAdapterIdentifier identifier;
        // The order matters: the interface pointer is tested before the last operand calls through
        // it.
        if (!RenderDevice::State().mD3D || !RenderDevice::GetDevice() ||
            GfxFailed(RenderDevice::State().mD3D->GetAdapterIdentifier(RenderDevice::State().mAdapter, identifier)))
            return false;
        name = identifier.mDescription;
        videoMemory = identifier.mVideoMemory;
        dedicatedMemory = identifier.mDedicatedVideoMemory;
        return true;
    }
};

// The render device as the resource cache's ResourceRenderSeam.
class DeviceResourceRender : public ResourceRenderSeam {
public:
    bool RenderDeviceExists() override { return RenderDevice::GetDevice() != nullptr; }
    int64_t GetVideoMemoryInUse() override { return Z6RenderResource::GetVramTotal(); }
    // The requested byte count is ignored: the pool is asked to release what is unused, however
    // much or little was wanted.
    void RenderTargetPoolReleaseUnused(int64_t /*bytes*/) override { RenderTargetPool::ReleaseUnused(); }
};

// The renderer as the scenes' SceneRenderSeam: their shadow managers and the
// device's colour space.
class DeviceSceneRender : public SceneRenderSeam {
public:
    // The caller owns the returned object and hands it back through ShadowManagerDelete, which
    // pairs this new with its delete.
    ShadowManager* ShadowManagerCreate(Scene* scene) override { return new ShadowManager(scene); }
    void ShadowManagerDelete(ShadowManager* manager) override { delete manager; }
    // Light colours are converted to linear space while the device renders gamma-correct.
    bool SupportsSRGBTextureReads() override { return RenderDevice::State().mGammaCorrect; }
};
