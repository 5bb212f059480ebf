#include "shell/seams/RenderSeam.h"

#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/window/GameWindow_SDL.h"

// Without a device the window itself is what the player sees: the stand-in
// keeps the windowed state, stores the preferences the device would and
// switches the window's style at once (the device would at its next reset).

bool RenderSeam::IsWindowed()
{
    return mbStandInWindowed;
}

void RenderSeam::ToggleWindowed(bool store)
{
    mbStandInWindowed = !mbStandInWindowed;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (store && prefs)
        prefs->SetKeyValue<bool>(PreferenceNames::kWindowed, mbStandInWindowed, true);
    if (GameWindow_SDL* window = GameWindow_SDL::GetInstance()) {
        if (mbStandInWindowed)
            window->ApplyWindowStyle();
        else
            window->ApplyInitialWindowStyle();
    }
}

void RenderSeam::SetWindowSize(const Vector2& size)
{
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->SetKeyValue<Vector2>(GameWindow_SDL::kWindowSizeKey, size, true);
}

void RenderSeam::GetResolution(int& width, int& height)
{
    width = 0;
    height = 0;
    if (GameWindow_SDL* window = GameWindow_SDL::GetInstance())
        window->GetDrawableSize(width, height);
}

void RenderSeam::GetViewportRect(Rect& out)
{
    out = Rect();
    if (GameWindow* window = GameWindow::GetInstance())
        window->GetClientRect(out);
}
