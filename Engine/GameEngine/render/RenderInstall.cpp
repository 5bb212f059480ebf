// The one place where the render library meets the engine shell.
#include "render/RenderInstall.h"

#include "Platform/gfx/GfxSystem.h"
#include "render/device/RenderDevice.h"
#include "render/resources/Z6RenderResource.h"
#include "render/states/Z6SamplerStateBlock.h"
#include "resource/ObjCacheMgr.h"
#include "scene/lights/LightInstance.h"
#include "shell/seams/RenderSeam.h"

namespace {

class Device : public RenderSeam {
public:
    void Z6RenderStateBlockInitFieldTable() override { Z6RenderStateBlock::InitFieldTable(); }
    void Z6SamplerStateBlockInitFieldTable() override { Z6SamplerStateBlock::InitFieldTable(); }
    bool CreateDevice(void* windowHandle) override { return RenderDevice::CreateDevice(windowHandle); }
    void ClearConfigurationTable() override { RenderDevice::ClearConfigurationTable(); }
    void BuildConfigurationTable() override { RenderDevice::BuildConfigurationTable(); }
    void ResetResolutionState() override { RenderDevice::ResetResolutionState(); }

    void SetWindowed(bool windowed) override { RenderDevice::SetWindowed(windowed); }
    bool IsWindowed() override { return RenderDevice::sWindowed; }
    void ToggleWindowed(bool store) override { RenderDevice::ToggleWindowed(store); }
    void SetWindowSize(const Vector2& size) override { RenderDevice::SetWindowSize(size); }
    void GetResolution(int& width, int& height) override { RenderDevice::GetResolution(width, height); }
    bool GetForceAspect() override { return RenderDevice::sForceAspect; }
    void GetViewportRect(Rect& out) override { RenderDevice::GetViewportRect(out); }

    // While a reset is due the frame only presents, which resets.
    bool IsDeviceLost() override { return RenderDevice::sResetRequested; }
    void Present() override { RenderDevice::Present(); }
    void ClearFrame() override { RenderDevice::ClearFrame(); }
    void BeginScene() override { RenderDevice::BeginScene(); }
    void EndScene() override { RenderDevice::EndScene(); }
    bool BeginViewport(int /*index*/) override { return RenderDevice::BeginViewport(); }
    void EndViewport() override { RenderDevice::EndViewport(); }
    void SetOverlayRenderStateBlock() override
    {
        RenderDevice::SetRenderStateBlock(RenderDevice::sDefaultRenderStateBlock);
    }

    void Shutdown() override { RenderDevice::Shutdown(); }
    void ReleaseResolutionTargets() override { RenderDevice::ReleaseResolutionTargets(); }

    bool GetAdapterDescription(String& name, uint64_t& videoMemory, uint64_t& dedicatedMemory) override
    {
        GfxAdapterIdentifier identifier;
        if (!RenderDevice::sD3D || !RenderDevice::sDevice ||
            GfxFailed(RenderDevice::sD3D->GetAdapterIdentifier(RenderDevice::sAdapter, identifier)))
            return false;
        name = identifier.mDescription;
        videoMemory = identifier.mVideoMemory;
        dedicatedMemory = identifier.mDedicatedVideoMemory;
        return true;
    }
};

int64_t VideoMemoryInUse()
{
    return Z6RenderResource::GetVramTotal();
}

// Light colours are converted to linear space while the device renders gamma-correct.
bool SupportsSRGBTextureReads()
{
    return RenderDevice::sGammaCorrect;
}

Device sDevice;
int sInstalls = 0;
RenderSeam* sPreviousSeam = nullptr;
int64_t (*sPreviousVideoMemory)() = nullptr;
bool (*sPreviousSRGBReads)() = nullptr;

} // namespace

void InstallRender()
{
    if (sInstalls++ > 0)
        return;
    sPreviousSeam = RenderSeam::Install(&sDevice);
    sPreviousVideoMemory = ObjCacheMgr::sHooks.mpVideoMemoryInUse;
    ObjCacheMgr::sHooks.mpVideoMemoryInUse = &VideoMemoryInUse;
    sPreviousSRGBReads = LightInstance::sHooks.mpSupportsSRGBTextureReads;
    LightInstance::sHooks.mpSupportsSRGBTextureReads = &SupportsSRGBTextureReads;
}

void UninstallRender()
{
    if (sInstalls == 0 || --sInstalls > 0)
        return;
    RenderSeam::Install(sPreviousSeam);
    ObjCacheMgr::sHooks.mpVideoMemoryInUse = sPreviousVideoMemory;
    LightInstance::sHooks.mpSupportsSRGBTextureReads = sPreviousSRGBReads;
}
