#pragma once

#include <string>
#include <vector>

#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/GfxSystem.h"
#include "Platform/gfx/gl/GLFormatTable.h"

// The graphics system of the OpenGL device: one adapter (the driver behind
// SDL's current video driver), the display's 32-bit modes from SDL, and
// GLDevices on SDL windows. What the adapter can do is read once from a
// hidden probe device. Holds SDL's video subsystem while it lives.
// Make it with GfxRef<GLSystem>::Adopt(new GLSystem).
class GLSystem : public GfxSystem {
public:
    GLSystem();
    ~GLSystem() override;

    uint32_t GetAdapterCount() override;
    GfxResult GetAdapterIdentifier(uint32_t adapter, GfxAdapterIdentifier& out) override;
    GfxResult GetDeviceCaps(uint32_t adapter, GfxCaps& out) override;
    // Only X8R8G8B8 has modes: the display's 32-bit ones, in SDL's order (the
    // desktop mode alone when the driver lists none).
    uint32_t GetAdapterModeCount(uint32_t adapter, SurfaceFormat format) override;
    GfxResult EnumAdapterModes(uint32_t adapter, SurfaceFormat format, uint32_t index, GfxDisplayMode& out) override;
    GfxResult GetAdapterDisplayMode(uint32_t adapter, GfxDisplayMode& out) override;
    // SDL's offscreen and dummy drivers show nothing (SdlDrivers).
    bool IsHeadless(uint32_t adapter) override;
    GfxResult CheckDeviceFormat(uint32_t adapter, SurfaceFormat displayFormat, uint32_t usage, GfxResourceType type,
                                SurfaceFormat format) override;
    GfxResult CheckDeviceMultiSampleType(uint32_t adapter, SurfaceFormat format, bool windowed, uint32_t type,
                                         uint32_t* qualityLevels) override;
    // `window` (or the params' device window) is an SDL_Window made with SDL_WINDOW_OPENGL.
    GfxResult CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                           GfxDevice** out) override;

private:
    bool Probe();
    std::vector<GfxDisplayMode> Modes() const;

    bool mbVideo = false;
    bool mbProbed = false;
    bool mbUsable = false;
    GfxCaps mCaps;
    GLFormatSupport mFormatSupport;
    std::vector<uint32_t> mSampleCounts;
    std::string mRenderer;
};
