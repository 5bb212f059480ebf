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
#include "render/device/RenderDeviceInternals.h"
#include "render/device/RenderPrefKeys.h"
#include "render/device/RenderScreenshot.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/resources/Z6RenderResource.h"
#include "render/targets/RenderTargetPool.h"
#include "resource/Handle.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/window/GameWindow.h"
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

// A missing key leaves out as it was, so whatever the caller put there serves as the default.
void ReadSetting(PropertySet& settings, const char* key, bool& out)
{
    if (settings.ExistKey(Symbol(key), true))
        settings.GetKeyValue<bool>(Symbol(key), out, 1);
}

// A stored size the device cannot make is replaced in the preferences by
// the one it makes, with one line: every later start would make it again.
void KeepMadeSize(const char* key, const Vector2& stored, const Vector2& made)
{
    // Finiteness is tested first because converting NaN or infinity to int is undefined. Fractions
    // are dropped on both sides, so a stored 1280.5 matches a made 1280 and the preference is left
    // alone.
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

// Clearing the pointer matters as much as the release: CreateDevice makes a new system only when
// it finds null here.
void ReleaseSystem()
{
    if (RenderDeviceInternals::State().mD3D)
        RenderDeviceInternals::State().mD3D->Release();
    RenderDeviceInternals::State().mD3D = nullptr;
}

} // namespace

// Without loaded preferences the window mode and both sizes keep their present values, and
// software processing is not forced.
void RenderDevice::ReadPreferences(bool& forceSoftware)
{
    forceSoftware = false;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs)
        return;
    ReadPref(*prefs, kWindowed, sState.mWindowed);
    ReadPref(*prefs, kForceSoftwareVertexProcessing, forceSoftware);
    ReadPref(*prefs, kWindowSize, sState.mWindowSize);
    ReadPref(*prefs, kFullscreenSize, sState.mFullscreenSize);
}

void RenderDevice::ReadRenderSettings(bool& gammaRequest)
{
    // These two get their defaults before the file is opened, so they hold even when the settings
    // cannot be loaded. The other three settings keep their earlier values if their keys are
    // missing.
    sState.mLegacyLightLimits = true;
    gammaRequest = false;
    Handle<PropertySet>& handle = RenderSettings();
    // The file is named only while the handle is empty; later resets go through the handle already
    // held.
    if (!handle.GetHandleObjectInfo())
        handle.SetObject(String(kRenderSettingsFile), GetMetaClassDescription<PropertySet>());
    PropertySet* settings = handle.GetObject();
    if (!settings)
        return;
    ReadSetting(*settings, kForcedAlphaEnablesZWrites, sState.mForcedAlphaEnablesZWrites);
    ReadSetting(*settings, kGammaCorrect, gammaRequest);
    ReadSetting(*settings, kLegacyLightLimits, sState.mLegacyLightLimits);
    ReadSetting(*settings, kAutomaticAlphaSort, sState.mAutomaticAlphaSort);
    ReadSetting(*settings, kExtendedSpecular, sState.mExtendedSpecular);
}

void RenderDevice::SaneBackBufferSizes()
{
    // The stored sizes are copied before they are limited, because KeepMadeSize needs both
    // versions to tell whether the preference must be rewritten.
    const Vector2 window = sState.mWindowSize;
    const Vector2 fullscreen = sState.mFullscreenSize;
    sState.mWindowSize = LimitBackBufferSize(sState.mWindowSize, true);
    sState.mFullscreenSize = LimitBackBufferSize(sState.mFullscreenSize, false);
    KeepMadeSize(kWindowSize, window, sState.mWindowSize);
    KeepMadeSize(kFullscreenSize, fullscreen, sState.mFullscreenSize);
}

// Applies to fullscreen only, and must run before FillPresentParams copies the size into the back
// buffer fields.
void RenderDevice::CheckFullscreenSize()
{
    if (sState.mWindowed || IsResolutionSupported(int(sState.mFullscreenSize.x), int(sState.mFullscreenSize.y)))
        return;
    ConsolePrintf(0, nullptr, "Display does not support %dx%d in fullscreen.\n", int(sState.mFullscreenSize.x),
                  int(sState.mFullscreenSize.y));
    FindNearestDisplayMode(sState.mFullscreenSize.x, sState.mFullscreenSize.y);
    ConsolePrintf(0, nullptr, "Switching to %dx%d.\n", int(sState.mFullscreenSize.x), int(sState.mFullscreenSize.y));
    // The window size is reset as well and both are saved. It has no effect on the device being
    // made, which is fullscreen at this point and takes its size from mFullscreenSize.
    sState.mWindowSize = Vector2(800.0f, 450.0f);
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        prefs->SetKeyValue<Vector2>(Symbol(kWindowSize), sState.mWindowSize, true);
        prefs->SetKeyValue<Vector2>(Symbol(kFullscreenSize), sState.mFullscreenSize, true);
    }
}

// Starts from fresh parameters, so anything written to them earlier is lost: CheckGamma and
// ChooseMultisampling have to come afterwards. It also sets the back buffer width and height that
// the aspect, letterbox and clear code work from.
void RenderDevice::FillPresentParams()
{
    sState.mPresentParams = GfxPresentParams();
    const Vector2& size = sState.mWindowed ? sState.mWindowSize : sState.mFullscreenSize;
    sState.mBackbufferWidth = int(size.x);
    sState.mBackbufferHeight = int(size.y);
    ConsolePrintf(0, nullptr, "sBackbufferWidth=%d,sBackbufferHeight=%d,\n", sState.mBackbufferWidth,
                  sState.mBackbufferHeight);
    GfxPresentParams& p = sState.mPresentParams;
    p.mBackBufferWidth = uint32_t(sState.mBackbufferWidth);
    p.mBackBufferHeight = uint32_t(sState.mBackbufferHeight);
    const SurfaceFormat display = sState.mDisplayMode.mFormat;
    // An alpha channel is asked for only where the display mode has 32 bits in one of these two
    // layouts; for other modes the format is left unknown.
    p.mBackBufferFormat = display == eFormatX8R8G8B8 || display == eFormatA8R8G8B8 ? eFormatA8R8G8B8 : eFormatUnknown;
    p.mBackBufferCount = 1;
    p.mSwapEffect = eSwapDiscard;
    p.mpDeviceWindow = sState.mDeviceWindow;
    p.mbWindowed = sState.mWindowed;
    p.mbEnableAutoDepthStencil = true;
    p.mAutoDepthStencilFormat = eFormatD24S8;
    // The depth buffer's content is not kept across a present, so nothing may rely on finding last
    // frame's depth in it.
    p.mFlags = ePresentDiscardDepthStencil;
    p.mFullScreenRefreshRate = 0;
    // Every frame someone sees waits for the display's refresh, in a window
    // too: a game left standing would otherwise draw as fast as the machine
    // lets it, on every core a software rasteriser has. Nobody waits for a
    // headless run or a screenshot.
    const bool seen = !sState.mD3D->IsHeadless(sState.mAdapter) && !RenderScreenshot::IsRequested();
    p.mPresentationInterval = seen ? ePresentIntervalOne : ePresentIntervalImmediate;
}

// Gamma correction needs all of it: the request, sRGB writes to the back buffer's format and sRGB
// reads from each of the five texture formats below. One failed query turns it off altogether,
// since textures and output must agree on the conversion. The back buffer format comes from
// FillPresentParams, which has to run first.
bool RenderDevice::CheckGamma(bool gammaRequest)
{
    if (!gammaRequest)
        return false;
    const SurfaceFormat display = sState.mDisplayMode.mFormat;
    if (GfxFailed(sState.mD3D->CheckDeviceFormat(sState.mAdapter, display, eUsageQuerySRGBWrite, eResourceTexture,
                                                 sState.mPresentParams.mBackBufferFormat)))
        return false;
    for (SurfaceFormat format : {eFormatDXT1, eFormatDXT3, eFormatDXT5, eFormatA8R8G8B8, eFormatX8R8G8B8})
        if (GfxFailed(sState.mD3D->CheckDeviceFormat(sState.mAdapter, display, eUsageQuerySRGBRead, eResourceTexture,
                                                     format)))
            return false;
    return true;
}

void RenderDevice::ChooseMultisampling(bool hardwareVertexProcessing)
{
    const int wanted = GetAntialiasingQuality();
    // Cleared before the early return, so that turning antialiasing off, or falling back to
    // software vertex processing, leaves no multisampling from an earlier choice.
    sState.mPresentParams.mMultiSampleType = 0;
    sState.mPresentParams.mMultiSampleQuality = 0;
    sState.mMultisampleQuality = 0;
    if (wanted <= 0 || !hardwareVertexProcessing)
        return;
    int successes = 0;
    // Each accepted type replaces the one before. Type 1 ends the search at once if it is
    // supported. Otherwise the search goes on until the wanted number of successes has been passed
    // or the types run out: with 2 wanted and types 2, 3 and 4 supported, it ends on type 4.
    for (uint32_t type = 1; type <= 15; ++type) {
        uint32_t levels = 0;
        if (GfxFailed(sState.mD3D->CheckDeviceMultiSampleType(sState.mAdapter, sState.mPresentParams.mBackBufferFormat,
                                                              sState.mWindowed, type, &levels)))
            continue;
        sState.mPresentParams.mMultiSampleType = type;
        // The quality index runs from 0 to levels - 1 and is also held below the wanted value.
        // With 8 levels and 4 wanted the index is 3 and mMultisampleQuality becomes 4; a reported
        // 0 levels counts as 1, giving index 0.
        sState.mPresentParams.mMultiSampleQuality = uint32_t(std::min(std::max(int(levels), 1), wanted) - 1);
        sState.mMultisampleQuality = int(sState.mPresentParams.mMultiSampleQuality) + 1;
        if (type == 1 || successes >= wanted)
            break;
        ++successes;
    }
}

// Tries the formats with luminance first, then the plain signed one. A format is taken only if the
// device has the matching texture operation and can also make textures of it; the last fallback is
// used without a query.
void RenderDevice::ChooseBumpMapFormat()
{
    const uint32_t ops = sState.mCaps.mTextureOpCaps;
    auto supported = [](SurfaceFormat format) {
        return GfxSucceeded(sState.mD3D->CheckDeviceFormat(sState.mCaps.mAdapterOrdinal, sState.mDisplayMode.mFormat, 0,
                                                           eResourceTexture, format));
    };
    if ((ops & eTextureOpCapBumpEnvMapLuminance) && supported(eFormatX8L8V8U8))
        sState.mBumpMapFormat = eFormatX8L8V8U8;
    else if ((ops & eTextureOpCapBumpEnvMapLuminance) && supported(eFormatL6V5U5))
        sState.mBumpMapFormat = eFormatL6V5U5;
    else if ((ops & eTextureOpCapBumpEnvMap) && supported(eFormatV8U8))
        sState.mBumpMapFormat = eFormatV8U8;
    else
        sState.mBumpMapFormat = eFormatX8R8G8B8;
}

// Needs the device to exist, because the anisotropy is written to it directly, and the shader
// level from CheckShaderCaps. Below pixel shader level 3 both filters stay linear even if the caps
// offer anisotropy.
void RenderDevice::ChooseFilters()
{
    const uint32_t filters = sState.mCaps.mTextureFilterCaps;
    sState.mMinFilter = eFilterLinear;
    sState.mMagFilter = eFilterLinear;
    if (sState.mPixelShaderLevel >= 3) {
        if (filters & eFilterCapMinAnisotropic)
            sState.mMinFilter = eFilterAnisotropic;
        if (filters & eFilterCapMagAnisotropic)
            sState.mMagFilter = eFilterAnisotropic;
    }
    sState.mMipFilter = (filters & eFilterCapMipLinear) ? eFilterLinear : eFilterPoint;
    if (sState.mMinFilter == eFilterAnisotropic || sState.mMagFilter == eFilterAnisotropic) {
        // At most 4, or less if the device allows less. The limit is a state of each sampler, so
        // it is written for every stage, and written again after each reset.
        const uint32_t anisotropy = std::min(sState.mCaps.mMaxAnisotropy, 4u);
        for (uint32_t stage = 0; stage < kGfxSamplerStages; ++stage)
            sState.mDevice->SetSamplerState(stage, eSamplerMaxAnisotropy, anisotropy);
    }
}

// Starts from encodings that need no declaration type to be checked, then raises single entries
// where the caps allow it. With all four types present the table ends as 0, 1, 4, 3, 4, 5, 1.
void RenderDevice::ChooseVertexEncodings()
{
    static constexpr int kBase[kVertexComponentEncodings] = {0, 1, 1, 3, 1, 1, 1};
    std::copy(std::begin(kBase), std::end(kBase), sState.mVertexComponentEncoding);
    if (sState.mVertexShaderLevel < 2)
        return;
    const uint32_t types = sState.mCaps.mDeclTypes;
    // Both the two and the four component type must be there, as entries 2 and 4 are switched
    // together.
    if ((types & eDeclCapShort2N) && (types & eDeclCapShort4N)) {
        sState.mVertexComponentEncoding[2] = 4;
        sState.mVertexComponentEncoding[4] = 4;
    }
    if ((types & eDeclCapUShort2N) && (types & eDeclCapUShort4N))
        sState.mVertexComponentEncoding[5] = 5;
}

void RenderDevice::ChooseQualityLevel()
{
    // The level is chosen once; later resets return here, so a level changed since then survives
    // them.
    if (sState.mQualityLevelSet)
        return;
    int level = 5;
    Platform::SystemInfo info;
    if (Platform* platform = Platform::GetInstance())
        platform->GetSystemInfo(info);
    // The later test wins: a machine with one processor and no hardware vertex shaders gets 3, not
    // 4.
    if (info.mProcessorCount < 2)
        level = 4;
    if (sState.mNoHardwareVertexShaders)
        level = 3;
    sState.mShadowRenderingMode = 2;
    SetCurQualityLevel(level);
    sState.mQualityLevelSet = true;
}

// Runs on creation and on every successful reset, once the device exists. A missing window skips
// only the steps that need one.
void RenderDevice::FinishWindow()
{
    GameWindow_SDL* window = GameWindow_SDL::GetInstance();
    if (sState.mWindowed && window) {
        window->LoadWindowPosition();
        // The size comes after the stored position has been loaded, so the client area ends up
        // matching the back buffer whatever the loading did to it.
        window->SetClientSize(int(sState.mWindowSize.x), int(sState.mWindowSize.y));
    }
    sState.mDevice->SetRenderState(eRenderLighting, 0);
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetCurrentLocation(kCurrentLocation);
    sState.mDevice->EvictManagedResources();
    if (!sState.mWindowed && window)
        window->ApplyInitialWindowStyle();
    if (window)
        window->SetFocus();
    // Comes last because the camera projections depend on the window's shape, which the steps
    // above may have changed.
    GameWindow::UpdateCameraProjections();
}

void RenderDevice::ReleaseRenderSettings()
{
    RenderSettings().Clear();
}

// Reduces the shader versions to levels 0 to 3 that the later choices test. Only a pixel shader
// version below 1.2 makes it fail; missing vertex shaders do not.
bool RenderDevice::CheckShaderCaps(const GfxCaps& caps)
{
    const GfxShaderVersion vs = caps.mVertexShaderVersion;
    const GfxShaderVersion ps = caps.mPixelShaderVersion;
    sState.mVertexShaderLevel = vs >= MakeShaderVersion(3, 0)   ? 3
                                : vs >= MakeShaderVersion(2, 0) ? 2
                                : vs >= MakeShaderVersion(1, 0) ? 1
                                                                : 0;
    if (ps >= MakeShaderVersion(3, 0)) {
        sState.mPixelShaderLevel = 3;
    } else if (ps >= MakeShaderVersion(2, 0)) {
        sState.mPixelShaderLevel = 2;
    } else if (ps >= MakeShaderVersion(1, 2)) {
        sState.mPixelShaderLevel = 1;
    } else {
        sState.mPixelShaderLevel = 0;
        ConsolePrintf(0, "Render", "WARNING: Can't use new renderign system -  PS version < 1.2 \n");
        return false;
    }
    // Both levels drop to the lower of the two, so vertex shaders 3.0 with pixel shaders 2.0 give
    // level 2 for both. Without hardware vertex shaders the vertex level follows the pixel level
    // instead, and the flag records that they are missing.
    if (sState.mVertexShaderLevel != 0) {
        sState.mVertexShaderLevel = sState.mPixelShaderLevel =
            std::min(sState.mVertexShaderLevel, sState.mPixelShaderLevel);
        sState.mNoHardwareVertexShaders = false;
    } else {
        sState.mVertexShaderLevel = sState.mPixelShaderLevel;
        sState.mNoHardwareVertexShaders = true;
    }
    return true;
}

// Creates the device on the first call and resets it on later ones. The order matters: the caps
// come before the sizes, the sizes before the present parameters, and those before the gamma and
// multisampling choices. A false return leaves mDeviceCreated false, since it is set again only at
// the very end.
bool RenderDevice::CreateDevice(void* window)
{
    sState.mDeviceCreated = false;
    bool forceSoftware = false;
    ReadPreferences(forceSoftware);
    bool gammaRequest = false;
    ReadRenderSettings(gammaRequest);
    // A reset may pass null and so keep the window from the first creation.
    if (window)
        sState.mDeviceWindow = window;
    if (!sState.mD3D) {
        sState.mD3D = CreateGfxSystem();
        if (!sState.mD3D)
            return false;
    }

    // Takes the first adapter whose caps can be read; if none answers, adapter 0 stays.
    sState.mAdapter = 0;
    const uint32_t adapters = sState.mD3D->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < adapters; ++ordinal) {
        GfxAdapterIdentifier identifier;
        sState.mD3D->GetAdapterIdentifier(ordinal, identifier);
        GfxCaps probe;
        if (GfxSucceeded(sState.mD3D->GetDeviceCaps(ordinal, probe))) {
            sState.mAdapter = ordinal;
            break;
        }
    }
    // Emptied first, so that a failed query leaves default caps and not those of an earlier call.
    sState.mCaps = GfxCaps();
    sState.mD3D->GetDeviceCaps(sState.mAdapter, sState.mCaps);
    if (!CheckShaderCaps(sState.mCaps)) {
        ReleaseSystem();
        return false;
    }

    SaneBackBufferSizes();
    CheckFullscreenSize();
    if (GfxFailed(sState.mD3D->GetAdapterDisplayMode(sState.mAdapter, sState.mDisplayMode))) {
        ReleaseSystem();
        return false;
    }

    // The fonts, the back buffer surface and the targets are let go before the device is reset
    // below, as a Direct3D 9 style reset does not succeed while resources of the default pool are
    // still held.
    ReleaseAllDebugFonts();
    ReleaseBackBufferSurface();
    // A reset leaves every target's content undefined.
    sState.mClearedTargets.ForgetAll();
    if (!Z6EffectManagerImpl::IsStandIn()) {
        ReleaseResolutionTargets();
        ClearConfigurationTable();
        RenderTargetPool::ReleaseAll();
    }

    FillPresentParams();
    // Read from the caps and not from mVertexShaderLevel, which CheckShaderCaps fills from the
    // pixel level when there are no hardware vertex shaders.
    const bool vertexShaders = sState.mCaps.mVertexShaderVersion >= MakeShaderVersion(1, 1);
    sState.mSoftwareVertexProcessing = !vertexShaders || forceSoftware;
    if (sState.mSoftwareVertexProcessing)
        ConsolePrintf(0, nullptr, "Display adapter does not support vertex shaders. Using software processing.\n");
    sState.mGammaCorrect = CheckGamma(gammaRequest);
    ChooseMultisampling(!sState.mSoftwareVertexProcessing);

    if (!sState.mDevice) {
        // Mixed processing lets SetSoftwareVertexProcessing pick the mode after creation, which is
        // how a forced software preference takes effect on hardware with vertex shaders. The FPU
        // flag keeps the device from lowering the floating point precision of the calling thread.
        const uint32_t flags =
            (vertexShaders ? eCreateMixedVertexProcessing : eCreateSoftwareVertexProcessing) | eCreateFpuPreserve;
        GfxResult result = sState.mD3D->CreateDevice(sState.mAdapter, sState.mDeviceWindow, flags,
                                                     sState.mPresentParams, &sState.mDevice);
        // Success without a device counts as failure too, and is then reported as an unknown
        // error. The system object is kept, so another call can try again without making a new
        // one.
        if (GfxFailed(result) || !sState.mDevice) {
            sState.mDevice = nullptr;
            ConsolePrintf(0, nullptr, "Failed to create D3D device! (%s)\n", ResultText(result));
            return false;
        }
        sState.mDevice->SetSoftwareVertexProcessing(sState.mSoftwareVertexProcessing);
        // Only on this path, so that resets do not install the callbacks again.
        InstallPreferenceCallbacks();
    } else {
        sState.mDevice->SetSoftwareVertexProcessing(sState.mSoftwareVertexProcessing);
        Z6RenderResource::ReleaseAllDeviceObjects();
        // The reset unbinds every texture; the stage cache must not name them.
        std::fill(std::begin(sState.mBoundTextures), std::end(sState.mBoundTextures), nullptr);
        const GfxResult reset = sState.mDevice->Reset(sState.mPresentParams);
        if (GfxFailed(reset)) {
            // The device is lost until a reset takes: the frame draws nothing
            // and each Present tries again, so it recovers once whatever held
            // the device lets go. One line per run of failures.
            if (!sState.mResetFailing)
                ConsolePrintf(0, "Render", "The device could not be reset (%s); trying again at each frame.\n",
                              ResultText(reset));
            sState.mResetFailing = true;
            sState.mDeviceOk = false;
            sState.mResetRequested = true;
            return false;
        }
        sState.mResetFailing = false;
    }

    // From here on both paths are the same. A reset puts render states back to their defaults, so
    // this one is set each time and not only at creation.
    sState.mDevice->SetRenderState(eRenderSRGBWriteEnable, sState.mGammaCorrect ? 1 : 0);
    AcquireBackBufferSurface();
    if (sState.mCaps.mMaxTextureBlendStages < 4 || sState.mCaps.mMaxSimultaneousTextures < 4 ||
        !(sState.mCaps.mTextureOpCaps & eTextureOpCapModulate2X) ||
        !(sState.mCaps.mTextureOpCaps & eTextureOpCapModulateAlphaAddColor))
        ConsolePrintf(0, nullptr, "Forcing low quality render mode because of the video hardware caps\n");
    ChooseBumpMapFormat();
    ChooseFilters();
    ChooseVertexEncodings();
    Z6EffectManagerImpl::Initialize();
    sState.mDeviceReady = true;
    ChooseQualityLevel();
    BuildConfigurationTable();
    ResetResolutionState();
    InitStaticResources();
    FinishWindow();
    // After FinishWindow, and after the new back buffer is in place: the letterbox is worked out
    // from the new size, and a reset has returned the viewport to the whole target.
    if (sState.mForceAspect) {
        ViewportRect viewport;
        LetterboxRect(sState.mBackbufferWidth, sState.mBackbufferHeight, viewport.x, viewport.y, viewport.width,
                      viewport.height);
        SetViewport(viewport);
    }
    // Several steps above wrote states straight to the device, so the cache is dropped once they
    // are done and cannot hold back a state it wrongly takes as set.
    InvalidateRenderStateCache();
    // The request is cleared only on full success; a failed reset leaves it set so that the next
    // attempt follows.
    sState.mResetRequested = false;
    sState.mDeviceCreated = true;
    return true;
}
