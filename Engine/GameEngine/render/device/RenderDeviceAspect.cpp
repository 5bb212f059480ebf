// RenderDevice: the forced aspect, the cameras' view angles, letterbox and
// pillarbox rectangles and bars.
#include <algorithm>
#include <cmath>

#include "render/device/RenderDevice.h"
#include "shell/window/GameWindow.h"

// A back buffer of height 0 yields 0 here, and LetterboxRect and TopBarRect test for that 0 before
// they divide by the aspect.
float RenderDevice::GetAspectRatio()
{
    if (sState.mForceAspect)
        return sState.mForcedAspectRatio;
    return sState.mBackbufferHeight != 0 ? float(sState.mBackbufferWidth) / float(sState.mBackbufferHeight) : 0.0f;
}

// The angle given counts as the horizontal angle of a 4:3 picture. Dividing by 4/3 gives the
// vertical one, which is scaled linearly by the real aspect: 60 degrees becomes 45 vertically, and
// 80 horizontally at 16:9, both returned in radians. Without a window the outputs stay untouched,
// so callers should set them beforehand.
void RenderDevice::GetCameraViewAngles(float degrees, float& horizontal, float& vertical)
{
    // Both as float constants, widened for the arithmetic.
    constexpr float kFourThirds = 4.0f / 3.0f;
    constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;
    GameWindow* window = GameWindow::GetInstance();
    if (!window)
        return;
    vertical = float(double(degrees) / double(kFourThirds) * double(kRadiansPerDegree));
    float aspect = 0.0f;
    if (sState.mForceAspect) {
        aspect = GetAspectRatio();
    } else {
        Rect client;
        window->GetClientRect(client);
        // A window without area (minimised) has no aspect; 0 rather than a division by zero.
        if (client.Height() != 0)
            aspect = float(client.Width()) / float(client.Height());
    }
    horizontal = vertical * aspect;
}

void RenderDevice::LetterboxRect(int width, int height, int& x, int& y, int& contentWidth, int& contentHeight)
{
    const float aspect = GetAspectRatio();
    const float ratio = height != 0 ? float(width) / float(height) : 0.0f;
    // An area wider than the aspect keeps its height and is pillarboxed: 1920x1080 at aspect 1.5
    // gives 1620 columns from x 150. Otherwise the width is kept: 1280x1024 at aspect 2 gives 640
    // rows from y 192.
    if (aspect < ratio) {
        contentHeight = height;
        contentWidth = int(double(height) * double(aspect));
        y = 0;
        x = (width - contentWidth) / 2;
    } else {
        contentWidth = width;
        contentHeight = aspect != 0.0f ? int(double(width) * (1.0 / double(aspect))) : height;
        x = 0;
        y = (height - contentHeight) / 2;
    }
}

// Ignores the forced aspect, unlike GetAspectRatio.
float RenderDevice::GetBackBufferAspectRatio()
{
    return sState.mBackbufferHeight != 0 ? float(sState.mBackbufferWidth) / float(sState.mBackbufferHeight) : 0.0f;
}

void RenderDevice::MakeViewport(int width, int height, ViewportRect& out)
{
    out = ViewportRect{width, height, 0, 0, 0.0f, 1.0f};
    // Both flags are needed; otherwise the full size stands. The depth range stays 0 to 1 either
    // way.
    if (sState.mForceAspect && sState.mLetterboxActive)
        LetterboxRect(width, height, out.x, out.y, out.width, out.height);
}

bool RenderDevice::TopBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight)
{
    const float aspect = GetAspectRatio();
    if (height == 0 || aspect == 0.0f || aspect < float(width) / float(height))
        return false;
    const int bar = (height - int(double(width) * (1.0 / double(aspect)))) / 2;
    // A bar of a single row is dropped: 1280x642 at aspect 2 leaves one row on each side and
    // reports none. On false the outputs are not written.
    if (bar < 2)
        return false;
    x = 0;
    y = 0;
    barWidth = width;
    barHeight = bar;
    return true;
}

bool RenderDevice::BottomBarRect(int width, int height, int& x, int& y, int& barWidth, int& barHeight)
{
    if (!TopBarRect(width, height, x, y, barWidth, barHeight))
        return false;
    y = height - barHeight;
    return true;
}

void RenderDevice::ClearLetterboxBars(int extraRows)
{
    if (!sState.mForceAspect)
        return;
    MarkPass("LetterboxBars");
    ViewportRect saved;
    GetViewport(saved);
    int tx, ty, tw, th, bx, by, bw, bh;
    // Returning here needs no restore, as the viewport has not been changed yet.
    if (!TopBarRect(sState.mBackbufferWidth, sState.mBackbufferHeight, tx, ty, tw, th) ||
        !BottomBarRect(sState.mBackbufferWidth, sState.mBackbufferHeight, bx, by, bw, bh))
        return;
    // ClearColor fills the current viewport, so each bar is set as the viewport in turn. With bars
    // of 192 rows and extraRows 2, the top clear covers 194 rows, while the bottom one starts two
    // rows lower and covers 190.
    SetViewport(ViewportRect{sState.mBackbufferWidth, th + extraRows, 0, 0, 0.0f, 1.0f});
    ClearColor(false, 0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(ViewportRect{sState.mBackbufferWidth, bh - extraRows, 0, by + extraRows, 0.0f, 1.0f});
    ClearColor(false, 0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(saved);
}

void RenderDevice::SetFullBackBufferViewport()
{
    SetViewport(ViewportRect{sState.mBackbufferWidth, sState.mBackbufferHeight, 0, 0, 0.0f, 1.0f});
}
