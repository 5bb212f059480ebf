#pragma once

#include <cstdint>
#include <span>

#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "resource/HandleBase.h"
#include "shell/window/CursorPicture.h"

class MetaClassDescription;

// The render device and effects (`RenderDevice`): what the shell, and the
// libraries above it short of the renderer, need of subsystem 8 to start,
// size, present and stop the device. The stand-in is no device: it draws
// nothing and answers neutrally, except that the game window itself is what
// the player sees: it keeps the windowed state, stores the preferences the
// device would and switches the window's style at once (the device would at
// its next reset); the back buffer is the window's drawable size, the
// viewport its client rectangle (RenderSeam.cpp).
class RenderSeam : public Seam<RenderSeam> {
public:
    // Start-up: the packed state field tables, then the device on the game
    // window's handle. False from CreateDevice ends the process through the
    // platform's fatal error 1.
    virtual void Z6RenderStateBlockInitFieldTable() {}
    virtual void Z6SamplerStateBlockInitFieldTable() {}
    virtual bool CreateDevice(void* /*windowHandle*/) { return true; }
    // A restart keeps the device and rebuilds its configuration instead.
    virtual void ClearConfigurationTable() {}
    virtual void BuildConfigurationTable() {}
    virtual void ResetResolutionState() {}

    // The frame renderer's scaled frame buffer: its switch and its factor
    // (the renderer starts with false and 1.0).
    virtual void SetScaledFrameBufferEnabled(bool /*enabled*/) {}
    virtual void SetScaledFrameBufferFactor(float /*factor*/) {}

    // Switches (and stores "Windowed") only when the state differs.
    virtual void SetWindowed(bool /*windowed*/) {}

    // ---- what the game window asks of the device ----
    // Whether the device presents to a window; false in full screen.
    virtual bool IsWindowed() { return mbWindowed; }
    // Flips between windowed and full screen and applies the game window's
    // style; with `store`, writes "Windowed" to the loaded preferences.
    virtual void ToggleWindowed(bool store);
    // A new windowed client size in pixels: adapts to it and stores "Window Size".
    virtual void SetWindowSize(const Vector2& size);
    // The back buffer in pixels.
    virtual void GetResolution(int& width, int& height);
    // Whether a 16:9 viewport is forced; the viewport in client pixels
    // (letterboxed while forced, else the game window's client rectangle).
    virtual bool GetForceAspect() { return false; }
    virtual void GetViewportRect(Rect& out);
    // Draws the game cursors the play mode hands over (GameWindow_PlayMode::
    // GatherCursorPictures), in order.
    virtual void RenderCursor(std::span<const CursorPicture> /*cursors*/) {}
    // The shutdown lets go of the shared cameras of the draws laid out by a
    // projection alone.
    virtual void ClearProjectionCameras() {}

    // ---- the frame render ----
    virtual void ResetFrameStats() {}
    virtual bool IsDeviceLost() { return false; }
    // Also tries to reset a lost device.
    virtual void Present() {}
    virtual void ClearFrame() {}
    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void EffectManagerFrameUpdate() {}
    // Viewport 0 is the whole window; false when it cannot be opened.
    virtual bool BeginViewport(int /*index*/) { return true; }
    virtual void EndViewport() {}
    // The render-state block of overlays (the cursor).
    virtual void SetOverlayRenderStateBlock() {}
    virtual void Z6EffectSkinningInterfaceResetMatrixCache() {}
    // The splash: a texture by file name into `out` (false when it does not
    // load), then drawn over the whole screen.
    virtual bool LoadTexture(const String& /*name*/, HandleBase& /*out*/) { return false; }
    virtual void RenderFullscreenTexture(const HandleBase& /*texture*/, const Color& /*colour*/, float /*scale*/,
                                         float /*depth*/)
    {
    }

    // Shutdown: everything, or on a restart only what depends on the resolution.
    virtual void Shutdown() {}
    virtual void ReleaseResolutionTargets() {}
    virtual void Z6EffectSkinningInterfaceShutdownCache() {}

    // The display adapter's name and its memory in bytes, for the platform's
    // video-card text; false (nothing known) until a device has been made.
    virtual bool GetAdapterDescription(String& /*name*/, uint64_t& /*videoMemory*/, uint64_t& /*dedicatedMemory*/)
    {
        return false;
    }
    // The description of `Handle<Z6Texture>`, the type of texture
    // preferences ("Reset Texture"); null while no texture type exists.
    virtual MetaClassDescription* GetZ6TextureHandleDescription() { return nullptr; }

private:
    // The stand-in's window starts windowed.
    bool mbWindowed = true;
};
