/*
 * Reports what the single adapter, index 0, can do and creates devices on it. Capabilities, format
 * support, sample counts and the renderer name come from a probe device, made by the first call
 * that needs them and cached in members, so those members may be read only after Probe has
 * returned true. Display modes come from SDL afresh on each call and need only the video
 * subsystem, as does CreateDevice.
 */
#include "Platform/gfx/gl/GLSystem.h"

#include <SDL.h>

#include <algorithm>

#include "Platform/gfx/GfxFormatLayout.h"
#include "Platform/gfx/gl/GLDevice.h"
#include "Platform/os/SdlDrivers.h"

GLSystem::GLSystem() : mbVideo(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

GLSystem::~GLSystem()
{
    // SDL counts the initialisations of a subsystem, so only one that succeeded may be paired with
    // a quit.
    if (mbVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GLSystem::Probe()
{
    if (mbProbed)
        return mbUsable;
    // Set before the attempt, so that a failure is remembered too: later calls return false
    // without trying to create a device again.
    mbProbed = true;
    if (!mbVideo)
        return false;
    GfxRef<GLDevice> probe = GLDevice::CreateHeadless(1, 1);
    if (!probe)
        return false;
    // These copies outlive the probe device, which only a local reference holds.
    probe->GetDeviceCaps(mCaps);
    mFormatSupport = probe->FormatSupport();
    mSampleCounts = probe->GetSampleCounts();
    mRenderer = probe->GetRendererName();
    mbUsable = true;
    return true;
}

uint32_t GLSystem::GetAdapterCount()
{
    // An adapter whose probe failed is not counted, so callers see no adapter at all.
    return Probe() ? 1 : 0;
}

GfxResult GLSystem::GetAdapterIdentifier(uint32_t adapter, GfxAdapterIdentifier& out)
{
    // The index is tested first, so a wrong one does not set off the probe.
    if (adapter != 0 || !Probe())
        return eResultInvalidCall;
    out = GfxAdapterIdentifier();
    out.mDescription = String(mRenderer.c_str());
    out.mDriver = String("OpenGL");
    return eResultOk;
}

GfxResult GLSystem::GetDeviceCaps(uint32_t adapter, GfxCaps& out)
{
    if (adapter != 0 || !Probe())
        return eResultInvalidCall;
    out = mCaps;
    return eResultOk;
}

std::vector<GfxDisplayMode> GLSystem::Modes() const
{
    std::vector<GfxDisplayMode> modes;
    if (!mbVideo)
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdl;
        // Keeps pixel formats of four bytes. SDL may list a size and rate once per pixel format;
        // as they are all reported as X8R8G8B8, the search below keeps 1920x1080 at 60 in two such
        // formats as one entry.
        if (SDL_GetDisplayMode(0, i, &sdl) != 0 || SDL_BYTESPERPIXEL(sdl.format) != 4)
            continue;
        GfxDisplayMode mode = {uint32_t(sdl.w), uint32_t(sdl.h), uint32_t(sdl.refresh_rate), eFormatX8R8G8B8};
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    }
    // Drivers without a mode list (the offscreen one) show their desktop mode.
    SDL_DisplayMode desktop;
    if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        modes.push_back({uint32_t(desktop.w), uint32_t(desktop.h), uint32_t(desktop.refresh_rate), eFormatX8R8G8B8});
    return modes;
}

uint32_t GLSystem::GetAdapterModeCount(uint32_t adapter, SurfaceFormat format)
{
    return adapter == 0 && format == eFormatX8R8G8B8 ? uint32_t(Modes().size()) : 0;
}

GfxResult GLSystem::EnumAdapterModes(uint32_t adapter, SurfaceFormat format, uint32_t index, GfxDisplayMode& out)
{
    // Another adapter or format gives an empty list, which the index check then rejects. The list
    // is built anew here, so an index refers to the modes SDL reports now.
    std::vector<GfxDisplayMode> modes =
        adapter == 0 && format == eFormatX8R8G8B8 ? Modes() : std::vector<GfxDisplayMode>();
    if (index >= modes.size())
        return eResultInvalidCall;
    out = modes[index];
    return eResultOk;
}

GfxResult GLSystem::GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& out)
{
    SDL_DisplayMode sdl;
    if (adapter != 0 || !mbVideo || SDL_GetDesktopDisplayMode(0, &sdl) != 0)
        return eResultInvalidCall;
    out = {uint32_t(sdl.w), uint32_t(sdl.h), uint32_t(sdl.refresh_rate), eFormatX8R8G8B8};
    return eResultOk;
}

bool GLSystem::IsHeadless(uint32_t /*adapter*/)
{
    // Without video there is no driver name to ask for, and the system counts as headless.
    return !mbVideo || SdlDrivers::IsHeadless(SDL_GetCurrentVideoDriver());
}

GfxResult GLSystem::CheckDeviceFormat(uint32_t adapter, SurfaceFormat displayFormat, uint32_t usage,
                                      GfxResourceType type, SurfaceFormat format)
{
    if (adapter != 0 || !Probe())
        return eResultInvalidCall;
    if (displayFormat != eFormatX8R8G8B8 && displayFormat != eFormatA8R8G8B8)
        return eResultNotAvailable;
    if (type == eResourceVertexBuffer)
        return format == eFormatVertexData ? eResultOk : eResultNotAvailable;
    if (type == eResourceIndexBuffer)
        return format == eFormatIndex16 || format == eFormatIndex32 ? eResultOk : eResultNotAvailable;
    uint32_t internal = 0, bits = 0;
    // Depth usage is settled by the depth table alone, before the colour formats are considered.
    if (usage & eUsageDepthStencil)
        return GetGLDepthFormat(format, internal, bits) ? eResultOk : eResultNotAvailable;
    GLFormatInfo info;
    bool known = GetGLTextureFormat(format, mFormatSupport, info);
    // A plain surface needs only a known memory layout and a format that is not depth; whether GL
    // has a texture format for it does not matter.
    if (type == eResourceSurface && !(usage & eUsageRenderTarget)) {
        GfxFormatLayout layout;
        return GetGfxFormatLayout(format, layout) && !IsGfxDepthFormat(format) ? eResultOk : eResultNotAvailable;
    }
    // Each usage bit adds a condition of its own, and sRGB writing needs both an sRGB form and a
    // renderable format. Testing known first keeps info from being read when the lookup failed.
    bool ok = known && (!(usage & eUsageRenderTarget) || info.mbRenderTarget) &&
              (!(usage & eUsageQuerySRGBRead) || info.mbSRGB) &&
              (!(usage & eUsageQuerySRGBWrite) || (info.mbSRGB && info.mbRenderTarget));
    return ok ? eResultOk : eResultNotAvailable;
}

GfxResult GLSystem::CheckDeviceMultiSampleType(uint32_t adapter, SurfaceFormat format, bool /*windowed*/, uint32_t type,
                                               uint32_t* qualityLevels)
{
    if (adapter != 0 || !Probe() || type > 16)
        return eResultInvalidCall;
    GLFormatInfo info;
    uint32_t internal = 0, bits = 0;
    bool renderable = (GetGLTextureFormat(format, mFormatSupport, info) && info.mbRenderTarget) ||
                      GetGLDepthFormat(format, internal, bits);
    uint32_t levels = 0;
    // Type 0 is no multisampling, with one level. Type 1 offers one level per supported sample
    // count, and other types must name a count exactly: with counts 2, 4 and 8, type 1 has 3
    // levels, type 4 has 1 and type 3 is not available.
    if (renderable) {
        if (type == 0)
            levels = 1;
        else if (type == 1)
            levels = uint32_t(mSampleCounts.size());
        else if (std::find(mSampleCounts.begin(), mSampleCounts.end(), type) != mSampleCounts.end())
            levels = 1;
    }
    if (levels == 0)
        return eResultNotAvailable;
    if (qualityLevels)
        *qualityLevels = levels;
    return eResultOk;
}

GfxResult GLSystem::CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                                 GfxDevice** out)
{
    // Cleared before the checks, so a rejected call leaves the caller a null pointer.
    if (out)
        *out = nullptr;
    if (adapter != 0 || out == nullptr || !mbVideo)
        return eResultInvalidCall;
    // The window in the params takes precedence over the argument.
    auto* sdlWindow = static_cast<SDL_Window*>(params.mpDeviceWindow ? params.mpDeviceWindow : window);
    GLDevice* device = nullptr;
    GfxResult result = GLDevice::Create(sdlWindow, flags, params, &device);
    *out = device;
    return result;
}
