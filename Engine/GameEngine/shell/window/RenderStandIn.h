#pragma once

#include "resource/seams/RenderSeam.h"

// The render device's stand-in while no render library is installed. Without
// a device the game window itself is what the player sees: it keeps the
// windowed state, stores the preferences the device would and switches the
// window's style at once (the device would at its next reset); the back
// buffer is the window's drawable size, the viewport its client rectangle.
// The shell installs it; the render library's device replaces it.
class RenderStandIn : public RenderSeam {
public:
    bool IsWindowed() override { return mbWindowed; }
    void ToggleWindowed(bool store) override;
    void SetWindowSize(const Vector2& size) override;
    void GetResolution(int& width, int& height) override;
    void GetViewportRect(Rect& out) override;

private:
    // The window starts windowed.
    bool mbWindowed = true;
};
