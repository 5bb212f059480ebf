// RenderDevice: the graphics system this build draws with.
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "render/device/RenderDevice.h"

namespace {

// The recording device as the engine's device: it answers with the display's
// own modes, and keeps no trace, which would grow with every frame.
class EngineRecordingSystem : public RecordingSystem {
public:
    EngineRecordingSystem()
    {
        RecordingAdapter& adapter = mAdapters.at(0);
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetNumVideoDisplays() < 1)
            return;
        SDL_DisplayMode current;
        if (SDL_GetDesktopDisplayMode(0, &current) == 0 && current.w > 0 && current.h > 0)
            adapter.mDisplayMode = {uint32_t(current.w), uint32_t(current.h), uint32_t(current.refresh_rate),
                                    eFormatX8R8G8B8};
        std::vector<GfxDisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
                modes.push_back({uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), eFormatX8R8G8B8});
        }
        if (!modes.empty())
            adapter.mModes = modes;
    }

    GfxResult CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                           GfxDevice** out) override
    {
        GfxResult result = RecordingSystem::CreateDevice(adapter, window, flags, params, out);
        if (out && *out)
            static_cast<RecordingDevice*>(*out)->GetTrace().SetEnabled(false);
        return result;
    }
};

} // namespace

GfxSystem* RenderDevice::CreateGfxSystem()
{
    ConsolePrintf(0, "Render", "Render device: the recording device (the OpenGL device is not chosen yet)\n");
    return new EngineRecordingSystem;
}
