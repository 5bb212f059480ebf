/*
 * Keeps the windowed flag and answers for the game window, looking up the window and the loaded
 * preferences on each call because either may be absent; the step that needs a missing one is
 * skipped.
 */
#include "shell/seams/RenderSeam.h"

#include "meta/MathTypeDescriptions.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/prefs/PreferenceNames.h"
#include "shell/window/GameWindow_SDL.h"

void RenderSeam::ToggleWindowed(bool store)
{
    // Flipped first, since the stored value and the chosen style both read the new state: from
    // true, it stores false and applies the initial style.
    mbWindowed = !mbWindowed;
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (store && prefs)
        prefs->SetKeyValue<bool>(PreferenceNames::kWindowed, mbWindowed, true);
    if (GameWindow_SDL* window = GameWindow_SDL::GetInstance()) {
        if (mbWindowed)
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
