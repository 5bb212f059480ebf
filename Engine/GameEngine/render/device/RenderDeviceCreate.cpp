// RenderDevice: creation and reset, in the order the rest of the renderer
// relies on.
#include <algorithm>
#include <cmath>

#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/gfx/GfxDevice.h"
#include "Platform/gfx/GfxSystem.h"
#include "propertyset/PropertySet.h"
#include "render/device/DebugFonts.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderPrefKeys.h"
#include "render/effects/Z6EffectManagerImpl.h"
#include "render/resources/Z6RenderResource.h"
#include "render/targets/RenderTargetPool.h"
#include "resource/Handle.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/seams/NavigationSeam.h"
#include "shell/window/GameWindow_SDL.h"

namespace {

using namespace RenderPrefKeys;

constexpr int kAdapterDisplay = 0;
constexpr int kCurrentLocation = 2;

template <class T>
void ReadPref(PropertySet& prefs, const char* key, T& out)
{
    prefs.GetKeyValue<T>(Symbol(key), out, 1);
}

void ReadSetting(PropertySet& settings, const char* key, bool& out)
{
    if (settings.ExistKey(Symbol(key), true))
        settings.GetKeyValue<bool>(Symbol(key), out, 1);
}

// A stored size the device cannot make is replaced in the preferences by
// the one it makes, with one line: every later start would make it again.
void KeepMadeSize(const char* key, const Vector2& stored, const Vector2& made)
{
    const bool same = std::isfinite(stored.x) && std::isfinite(stored.y) && int(stored.x) == int(made.x) &&
                      int(stored.y) == int(made.y);
    if (same)
        return;
    ConsolePrintf(0, nullptr, "%s %.0fx%.0f cannot be made on this machine; using %dx%d.\n", key, double(stored.x),
                  double(stored.y), int(made.x), int(made.y));
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->SetKeyValue<Vector2>(Symbol(key), made, true);
}

const char* ResultText(GfxResult result)
{
    switch (result) {
    case eResultDeviceLost: return "D3DERR_DEVICELOST";
    case eResultOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case eResultNotAvailable: return "D3DERR_NOTAVAILABLE";
    case eResultInvalidCall: return "D3DERR_INVALIDCALL";
    default: return "Unknown error";
    }
}

// Held from the first creation to shutdown, so that every reset reads the
// same cached settings.
Handle<PropertySet>& RenderSettings()
{
    static Handle<PropertySet> sSettings;
    return sSettings;
}

void ReleaseSystem()
{
    if (RenderDevice::sD3D)
        RenderDevice::sD3D->Release();
    RenderDevice::sD3D = nullptr;
}

} // namespace

void RenderDevice::ReadPreferences(bool& forceSoftware)
{
    forceSoftware = false;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs)
        return;
    ReadPref(*prefs, kWindowed, sWindowed);
    ReadPref(*prefs, kForceSoftwareVertexProcessing, forceSoftware);
    ReadPref(*prefs, kWindowSize, sWindowSize);
    ReadPref(*prefs, kFullscreenSize, sFullscreenSize);
}

void RenderDevice::ReadRenderSettings(bool& gammaRequest)
{
    sLegacyLightLimits = true;
    gammaRequest = false;
    Handle<PropertySet>& handle = RenderSettings();
    if (!handle.GetHandleObjectInfo())
        handle.SetObject(String(kRenderSettingsFile), GetMetaClassDescription<PropertySet>());
    PropertySet* settings = handle.GetObject();
    if (!settings)
        return;
    ReadSetting(*settings, kForcedAlphaEnablesZWrites, sForcedAlphaEnablesZWrites);
    ReadSetting(*settings, kGammaCorrect, gammaRequest);
    ReadSetting(*settings, kLegacyLightLimits, sLegacyLightLimits);
    ReadSetting(*settings, kAutomaticAlphaSort, sAutomaticAlphaSort);
    ReadSetting(*settings, kExtendedSpecular, sExtendedSpecular);
}

void RenderDevice::SaneBackBufferSizes()
{
    const Vector2 window = sWindowSize;
    const Vector2 fullscreen = sFullscreenSize;
    sWindowSize = LimitBackBufferSize(sWindowSize, true);
    sFullscreenSize = LimitBackBufferSize(sFullscreenSize, false);
    KeepMadeSize(kWindowSize, window, sWindowSize);
    KeepMadeSize(kFullscreenSize, fullscreen, sFullscreenSize);
}

void RenderDevice::CheckFullscreenSize()
{
    if (sWindowed || IsResolutionSupported(int(sFullscreenSize.x), int(sFullscreenSize.y)))
        return;
    ConsolePrintf(0, nullptr, "Display does not support %dx%d in fullscreen.\n", int(sFullscreenSize.x),
                  int(sFullscreenSize.y));
    FindNearestDisplayMode(sFullscreenSize.x, sFullscreenSize.y);
    ConsolePrintf(0, nullptr, "Switching to %dx%d.\n", int(sFullscreenSize.x), int(sFullscreenSize.y));
    sWindowSize = Vector2(800.0f, 450.0f);
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        prefs->SetKeyValue<Vector2>(Symbol(kWindowSize), sWindowSize, true);
        prefs->SetKeyValue<Vector2>(Symbol(kFullscreenSize), sFullscreenSize, true);
    }
}

void RenderDevice::FillPresentParams()
{
    sPresentParams = GfxPresentParams();
    const Vector2& size = sWindowed ? sWindowSize : sFullscreenSize;
    sBackbufferWidth = int(size.x);
    sBackbufferHeight = int(size.y);
    ConsolePrintf(0, nullptr, "sBackbufferWidth=%d,sBackbufferHeight=%d,\n", sBackbufferWidth, sBackbufferHeight);
    GfxPresentParams& p = sPresentParams;
    p.mBackBufferWidth = uint32_t(sBackbufferWidth);
    p.mBackBufferHeight = uint32_t(sBackbufferHeight);
    const SurfaceFormat display = sDisplayMode.mFormat;
    p.mBackBufferFormat = display == eFormatX8R8G8B8 || display == eFormatA8R8G8B8 ? eFormatA8R8G8B8 : eFormatUnknown;
    p.mBackBufferCount = 1;
    p.mSwapEffect = eSwapDiscard;
    p.mpDeviceWindow = sDeviceWindow;
    p.mbWindowed = sWindowed;
    p.mbEnableAutoDepthStencil = true;
    p.mAutoDepthStencilFormat = eFormatD24S8;
    p.mFlags = ePresentDiscardDepthStencil;
    p.mFullScreenRefreshRate = 0;
    p.mPresentationInterval = sWindowed ? ePresentIntervalImmediate : ePresentIntervalOne;
}

bool RenderDevice::CheckGamma(bool gammaRequest)
{
    if (!gammaRequest)
        return false;
    const SurfaceFormat display = sDisplayMode.mFormat;
    if (GfxFailed(sD3D->CheckDeviceFormat(sAdapter, display, eUsageQuerySRGBWrite, eResourceTexture,
                                          sPresentParams.mBackBufferFormat)))
        return false;
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT3, eFormatDXT5, eFormatA8R8G8B8, eFormatX8R8G8B8})
        if (GfxFailed(sD3D->CheckDeviceFormat(sAdapter, display, eUsageQuerySRGBRead, eResourceTexture, format)))
            return false;
    return true;
}

void RenderDevice::ChooseMultisampling(bool hardwareVertexProcessing)
{
    const int wanted = GetAntialiasingQuality();
    sPresentParams.mMultiSampleType = 0;
    sPresentParams.mMultiSampleQuality = 0;
    sMultisampleQuality = 0;
    if (wanted <= 0 || !hardwareVertexProcessing)
        return;
    int successes = 0;
    for (uint32_t type = 1; type <= 15; ++type) {
        uint32_t levels = 0;
        if (GfxFailed(
                sD3D->CheckDeviceMultiSampleType(sAdapter, sPresentParams.mBackBufferFormat, sWindowed, type, &levels)))
            continue;
        sPresentParams.mMultiSampleType = type;
        sPresentParams.mMultiSampleQuality = uint32_t(std::min(std::max(int(levels), 1), wanted) - 1);
        sMultisampleQuality = int(sPresentParams.mMultiSampleQuality) + 1;
        if (type == 1 || successes >= wanted)
            break;
        ++successes;
    }
}

void RenderDevice::ChooseBumpMapFormat()
{
    const uint32_t ops = sCaps.mTextureOpCaps;
    auto supported = [](SurfaceFormat format) {
        return GfxSucceeded(
            sD3D->CheckDeviceFormat(sCaps.mAdapterOrdinal, sDisplayMode.mFormat, 0, eResourceTexture, format));
    };
    if ((ops & eTextureOpCapBumpEnvMapLuminance) && supported(eFormatX8L8V8U8))
        sBumpMapFormat = eFormatX8L8V8U8;
    else if ((ops & eTextureOpCapBumpEnvMapLuminance) && supported(eFormatL6V5U5))
        sBumpMapFormat = eFormatL6V5U5;
    else if ((ops & eTextureOpCapBumpEnvMap) && supported(eFormatV8U8))
        sBumpMapFormat = eFormatV8U8;
    else
        sBumpMapFormat = eFormatX8R8G8B8;
}

void RenderDevice::ChooseFilters()
{
    const uint32_t filters = sCaps.mTextureFilterCaps;
    sMinFilter = eFilterLinear;
    sMagFilter = eFilterLinear;
    if (sPixelShaderLevel >= 3) {
        if (filters & eFilterCapMinAnisotropic)
            sMinFilter = eFilterAnisotropic;
        if (filters & eFilterCapMagAnisotropic)
            sMagFilter = eFilterAnisotropic;
    }
    sMipFilter = (filters & eFilterCapMipLinear) ? eFilterLinear : eFilterPoint;
    if (sMinFilter == eFilterAnisotropic || sMagFilter == eFilterAnisotropic) {
        const uint32_t anisotropy = std::min(sCaps.mMaxAnisotropy, 4u);
        for (uint32_t stage = 0; stage < kGfxSamplerStages; ++stage)
            sDevice->SetSamplerState(stage, eSamplerMaxAnisotropy, anisotropy);
    }
}

void RenderDevice::ChooseVertexEncodings()
{
    static constexpr int kBase[kVertexComponentEncodings] = {0, 1, 1, 3, 1, 1, 1};
    std::copy(std::begin(kBase), std::end(kBase), sVertexComponentEncoding);
    if (sVertexShaderLevel < 2)
        return;
    const uint32_t types = sCaps.mDeclTypes;
    if ((types & eDeclCapShort2N) && (types & eDeclCapShort4N)) {
        sVertexComponentEncoding[2] = 4;
        sVertexComponentEncoding[4] = 4;
    }
    if ((types & eDeclCapUShort2N) && (types & eDeclCapUShort4N))
        sVertexComponentEncoding[5] = 5;
}

void RenderDevice::ChooseQualityLevel()
{
    if (sQualityLevelSet)
        return;
    int level = 5;
    Platform::SystemInfo info;
    if (Platform* platform = Platform::GetInstance())
        platform->GetSystemInfo(info);
    if (info.mProcessorCount < 2)
        level = 4;
    if (sNoHardwareVertexShaders)
        level = 3;
    sShadowRenderingMode = 2;
    SetCurQualityLevel(level);
    sQualityLevelSet = true;
}

void RenderDevice::FinishWindow()
{
    GameWindow_SDL* window = GameWindow_SDL::GetInstance();
    if (sWindowed && window) {
        window->LoadWindowPosition();
        window->SetClientSize(int(sWindowSize.x), int(sWindowSize.y));
    }
    sDevice->SetRenderState(eRenderLighting, 0);
    if (gpFileSysBase)
        gpFileSysBase->SetCurrentLocation(kCurrentLocation);
    sDevice->EvictManagedResources();
    if (!sWindowed && window)
        window->ApplyInitialWindowStyle();
    if (window)
        window->SetFocus();
    NavigationSeam::Get().CameraUpdateAllProjections();
}

void RenderDevice::ReleaseRenderSettings()
{
    RenderSettings().Clear();
}

bool RenderDevice::CheckShaderCaps(const GfxCaps& caps)
{
    const GfxShaderVersion vs = caps.mVertexShaderVersion;
    const GfxShaderVersion ps = caps.mPixelShaderVersion;
    sVertexShaderLevel = vs >= MakeShaderVersion(3, 0)   ? 3
                         : vs >= MakeShaderVersion(2, 0) ? 2
                         : vs >= MakeShaderVersion(1, 0) ? 1
                                                         : 0;
    if (ps >= MakeShaderVersion(3, 0)) {
        sPixelShaderLevel = 3;
    } else if (ps >= MakeShaderVersion(2, 0)) {
        sPixelShaderLevel = 2;
    } else if (ps >= MakeShaderVersion(1, 2)) {
        sPixelShaderLevel = 1;
    } else {
        sPixelShaderLevel = 0;
        ConsolePrintf(0, "Render", "WARNING: Can't use new renderign system -  PS version < 1.2 \n");
        return false;
    }
    if (sVertexShaderLevel != 0) {
        sVertexShaderLevel = sPixelShaderLevel = std::min(sVertexShaderLevel, sPixelShaderLevel);
        sNoHardwareVertexShaders = false;
    } else {
        sVertexShaderLevel = sPixelShaderLevel;
        sNoHardwareVertexShaders = true;
    }
    return true;
}

bool RenderDevice::CreateDevice(void* window)
{
    sDeviceCreated = false;
    bool forceSoftware = false;
    ReadPreferences(forceSoftware);
    bool gammaRequest = false;
    ReadRenderSettings(gammaRequest);
    if (window)
        sDeviceWindow = window;
    if (!sD3D) {
        sD3D = CreateGfxSystem();
        if (!sD3D)
            return false;
    }

    sAdapter = 0;
    const uint32_t adapters = sD3D->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < adapters; ++ordinal) {
        GfxAdapterIdentifier identifier;
        sD3D->GetAdapterIdentifier(ordinal, identifier);
        GfxCaps probe;
        if (GfxSucceeded(sD3D->GetDeviceCaps(ordinal, probe))) {
            sAdapter = ordinal;
            break;
        }
    }
    sCaps = GfxCaps();
    sD3D->GetDeviceCaps(sAdapter, sCaps);
    if (!CheckShaderCaps(sCaps)) {
        ReleaseSystem();
        return false;
    }

    SaneBackBufferSizes();
    CheckFullscreenSize();
    if (GfxFailed(sD3D->GetAdapterDisplayMode(sAdapter, sDisplayMode))) {
        ReleaseSystem();
        return false;
    }

    ReleaseAllDebugFonts();
    ReleaseBackBufferSurface();
    if (!Z6EffectManagerImpl::IsStandIn()) {
        ReleaseResolutionTargets();
        ClearConfigurationTable();
        RenderTargetPool::ReleaseAll();
    }

    FillPresentParams();
    const bool vertexShaders = sCaps.mVertexShaderVersion >= MakeShaderVersion(1, 1);
    sSoftwareVertexProcessing = !vertexShaders || forceSoftware;
    if (sSoftwareVertexProcessing)
        ConsolePrintf(0, nullptr, "Display adapter does not support vertex shaders. Using software processing.\n");
    sGammaCorrect = CheckGamma(gammaRequest);
    ChooseMultisampling(!sSoftwareVertexProcessing);

    if (!sDevice) {
        const uint32_t flags =
            (vertexShaders ? eCreateMixedVertexProcessing : eCreateSoftwareVertexProcessing) | eCreateFpuPreserve;
        GfxResult result = sD3D->CreateDevice(sAdapter, sDeviceWindow, flags, sPresentParams, &sDevice);
        if (GfxFailed(result) || !sDevice) {
            sDevice = nullptr;
            ConsolePrintf(0, nullptr, "Failed to create D3D device! (%s)\n", ResultText(result));
            return false;
        }
        sDevice->SetSoftwareVertexProcessing(sSoftwareVertexProcessing);
        InstallPreferenceCallbacks();
    } else {
        sDevice->SetSoftwareVertexProcessing(sSoftwareVertexProcessing);
        Z6RenderResource::ReleaseAllDeviceObjects();
        // The reset unbinds every texture; the stage cache must not name them.
        std::fill(std::begin(sBoundTextures), std::end(sBoundTextures), nullptr);
        const GfxResult reset = sDevice->Reset(sPresentParams);
        if (GfxFailed(reset)) {
            // The device is lost until a reset takes: the frame draws nothing
            // and each Present tries again, so it recovers once whatever held
            // the device lets go. One line per run of failures.
            if (!sResetFailing)
                ConsolePrintf(0, "Render", "The device could not be reset (%s); trying again at each frame.\n",
                              ResultText(reset));
            sResetFailing = true;
            sDeviceOk = false;
            sResetRequested = true;
            return false;
        }
        sResetFailing = false;
    }

    sDevice->SetRenderState(eRenderSRGBWriteEnable, sGammaCorrect ? 1 : 0);
    AcquireBackBufferSurface();
    if (sCaps.mMaxTextureBlendStages < 4 || sCaps.mMaxSimultaneousTextures < 4 ||
        !(sCaps.mTextureOpCaps & eTextureOpCapModulate2X) ||
        !(sCaps.mTextureOpCaps & eTextureOpCapModulateAlphaAddColor))
        ConsolePrintf(0, nullptr, "Forcing low quality render mode because of the video hardware caps\n");
    ChooseBumpMapFormat();
    ChooseFilters();
    ChooseVertexEncodings();
    Z6EffectManagerImpl::Initialize();
    sDeviceReady = true;
    ChooseQualityLevel();
    BuildConfigurationTable();
    ResetResolutionState();
    InitStaticResources();
    FinishWindow();
    if (sForceAspect) {
        ViewportRect viewport;
        LetterboxRect(sBackbufferWidth, sBackbufferHeight, viewport.x, viewport.y, viewport.width, viewport.height);
        SetViewport(viewport);
    }
    InvalidateRenderStateCache();
    sResetRequested = false;
    sDeviceCreated = true;
    return true;
}
