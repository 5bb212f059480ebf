// RenderDevice: the graphics system the engine draws with.
#include <SDL.h>

#include <string>

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxRef.h"
#include "Platform/gfx/gl/GLSystem.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/gfx/recording/RecordingSystem.h"
#include "Platform/os/SdlDrivers.h"
#include "render/device/RenderDevice.h"

namespace {

// The recording device as the engine's device: it answers with the display's
// own modes (made up on a headless driver, which then bounds no size), and
// keeps no trace, which would grow with every frame.
class EngineRecordingSystem : public RecordingSystem {
public:
    // The adapter record made by the base class is corrected in place, step by step. Each SDL
    // query that fails leaves the value it would have replaced, so the constructor itself has no
    // failure to report.
    EngineRecordingSystem()
    {
        RecordingAdapter& adapter = mAdapters.at(0);
        // Headless is assumed before SDL is asked, so the early return below leaves the adapter
        // without a size limit and with the modes the base class gave it.
        adapter.mbHeadless = true;
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetNumVideoDisplays() < 1)
            return;
        adapter.mbHeadless = SdlDrivers::IsHeadless(SDL_GetCurrentVideoDriver());
        SDL_DisplayMode current;
        // SDL answers 0 on success. The size is tested while it is still signed, because a width
        // of -1 would turn into 4294967295 in the cast.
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
        // The modes are gathered in a list of their own and replace the adapter's just when at
        // least one was usable; a display that lists none keeps the earlier modes.
        if (!modes.empty())
            adapter.mModes = modes;
    }

    GfxResult CreateDevice(uint32_t adapter, void* window, uint32_t flags, GfxPresentParams& params,
                           GfxDevice** out) override
    {
        GfxResult result = RecordingSystem::CreateDevice(adapter, window, flags, params, out);
        // The cast is unchecked and relies on the base class making a RecordingDevice. A failed
        // creation may leave no device, so both pointers are tested and the result is passed on
        // unchanged.
        if (out && *out)
            static_cast<RecordingDevice*>(*out)->GetTrace().SetEnabled(false);
        return result;
    }
};

// SDL returns null when no video driver is running, and a null pointer must not reach the string
// building or the %s of the callers.
const char* VideoDriverName()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "none";
}

// Why no OpenGL system can draw on the device window, or empty when one can.
// The GL system is handed out through `out`.
std::string TryOpenGL(void* window, GfxSystem** out)
{
    *out = nullptr;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return "SDL video is not running";
    const std::string noContext = std::string("no OpenGL context on the \"") + VideoDriverName() + "\" video driver: ";
    auto* sdlWindow = static_cast<SDL_Window*>(window);
    // SDL can make an OpenGL context just for windows created with this flag. A null window skips
    // the test, and the adapter count below decides alone.
    if (sdlWindow && !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL))
        return noContext + "the game window was made without OpenGL";
    // The reference is held here until Detach, so the return for a missing adapter releases the
    // system and a successful one hands the reference to the caller.
    GfxRef<GLSystem> gl = GfxRef<GLSystem>::Adopt(new GLSystem);
    if (gl->GetAdapterCount() == 0) {
        // SDL gives an empty text when no error was recorded, and then the fixed reason is used.
        const char* error = SDL_GetError();
        return noContext + (error && *error ? error : "OpenGL 3.3 core with clip control is not there");
    }
    *out = gl.Detach();
    return std::string();
}

} // namespace

GfxSystem* RenderDevice::CreateGfxSystem()
{
    if (sState.mForceRecordingDevice) {
        ConsolePrintf(0, "Render", "Render device: the recording device (asked for with --recording-device)\n");
        return new EngineRecordingSystem;
    }
    GfxSystem* gl = nullptr;
    // SDL keeps its last error text until it is cleared or overwritten. Without this an older,
    // unrelated error could be printed as the reason OpenGL was refused.
    SDL_ClearError();
    const std::string whyNot = TryOpenGL(sState.mDeviceWindow, &gl);
    if (gl) {
        GfxAdapterIdentifier identifier;
        gl->GetAdapterIdentifier(0, identifier);
        ConsolePrintf(0, "Render", "Render device: OpenGL (%s) on the \"%s\" video driver\n",
                      identifier.mDescription.c_str(), VideoDriverName());
        return gl;
    }
    ConsolePrintf(0, "Render", "Render device: the recording device (%s)\n", whyNot.c_str());
    return new EngineRecordingSystem;
}
