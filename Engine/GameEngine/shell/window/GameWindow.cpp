/*
 * Holds the root window mode, passes render hooks and messages on to the current mode, and
 * converts between client pixels and fractions of the client area. The static functions reach the
 * window through the singleton pointer, so once it is cleared the conversions give zeros and
 * PickSelectable gives null. Client sizes come through the virtual GetClientRect, so a derived
 * window decides what positions are measured against. Picks and cursor queries end in the scene
 * and input seams.
 */
#include "shell/window/GameWindow.h"

#include "core/math/SaturatingConversion.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/NavigationSeam.h"
#include "shell/seams/SceneSeam.h"
#include "shell/window/GameWindow_GameMode.h"
#include "shell/window/GameWindow_PlayMode.h"

namespace {

// Client extent along one axis of the singleton; 0 without a window.
struct ClientSize {
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

ClientSize GetClientSize()
{
    ClientSize size;
    if (GameWindow* window = GameWindow::GetInstance()) {
        Rect rect;
        window->GetClientRect(rect);
        size.mWidth = float(rect.Width());
        size.mHeight = float(rect.Height());
    }
    return size;
}

// A minimized window has no client area: its positions are 0, never a
// division by zero.
float Divide(float value, float extent)
{
    // With an extent of 800, pixel 400 gives 0.5; with an extent of 0 any pixel gives 0.
    return extent > 0.0f ? value / extent : 0.0f;
}

} // namespace

int32_t GameWindow::TruncateToPixel(float value)
{
    return SaturatingToInt(value);
}

GameWindow::GameWindow()
{
    // Set before the modes are made: activating the root mode reaches the play mode, which finds
    // this window through GetInstance to turn the system cursor off.
    spInstance = this;
    spWindowObject = this;
    mpRootMode = new GameWindow_GameMode;
    mpCurrentMode = mpRootMode;
    mpCurrentMode->OnActivate();
}

GameWindow::~GameWindow()
{
    DestroyModes();
    if (spWindowObject == this)
        spWindowObject = nullptr;
}

void GameWindow::DestroyModes()
{
    // Cleared before the delete, so the render hooks and OfferToCurrentMode find no mode from here
    // on. A second call, such as the destructor's after a close, deletes null and changes nothing.
    mpCurrentMode = nullptr;
    delete mpRootMode;
    mpRootMode = nullptr;
    // Another window may have become the singleton since; its claim is left alone.
    if (spInstance == this)
        spInstance = nullptr;
}

void GameWindow::OnRender()
{
    if (mpCurrentMode)
        mpCurrentMode->OnRender();
}

void GameWindow::OnSceneRender()
{
    if (mpCurrentMode)
        mpCurrentMode->OnSceneRender();
}

void GameWindow::OnPostRender()
{
    if (mpCurrentMode)
        mpCurrentMode->OnPostRender();
}

bool GameWindow::OfferToCurrentMode(const WindowMessage& message, intptr_t& result)
{
    return mpCurrentMode && mpCurrentMode->ProcessWindowMessage(message, result, CGameWinMessageMap::kMainMessageMap);
}

void GameWindow::SetCursorPosition(int /*mouseDevice*/, float x, float y)
{
    // Measured on this object, not on the singleton as in the static conversions.
    Rect rect;
    GetClientRect(rect);
    InputSeam::Get().QueueRawEvent(GameWindow_PlayMode::kInputCodeMouseMove, 0, Divide(x, float(rect.Width())),
                                   Divide(y, float(rect.Height())), nullptr, GameWindow_PlayMode::kWindowDevice,
                                   nullptr);
}

Vector2 GameWindow::ClientToNormalized(const WindowPoint& point)
{
    const ClientSize size = GetClientSize();
    return Vector2(Divide(float(point.x), size.mWidth), Divide(float(point.y), size.mHeight));
}

Vector2 GameWindow::ViewportToScreen(const Vector2& pixels)
{
    const ClientSize size = GetClientSize();
    return Vector2(Divide(pixels.x, size.mWidth), Divide(pixels.y, size.mHeight));
}

WindowPoint GameWindow::NormalizedToClient(const Vector2& normalized)
{
    const ClientSize size = GetClientSize();
    // The fraction is dropped, not rounded: 0.5 of a width of 1365 is 682.5 and becomes 682. A
    // round trip through ClientToNormalized can therefore lose a pixel.
    return WindowPoint{TruncateToPixel(size.mWidth * normalized.x), TruncateToPixel(size.mHeight * normalized.y)};
}

WindowPoint GameWindow::DeviceToViewport(const Vector2& normalized)
{
    return NormalizedToClient(normalized);
}

Vector2 GameWindow::GetCursorNormalizedPosition(int cursorIndex)
{
    GameWindow* window = GetInstance();
    if (!window)
        return Vector2();
    WindowPoint pixels;
    window->GetCursorPixelPosition(pixels, cursorIndex);
    return ClientToNormalized(pixels);
}

void GameWindow::UpdateCameraProjections()
{
    NavigationSeam::Get().CameraUpdateAllProjections();
}

int GameWindow::FindMouseIndex(int deviceValue)
{
    const int count = GetMouseCount();
    for (int i = 0; i < count; ++i)
        if (GetMouseId(i) == deviceValue)
            return i;
    return -1;
}

Agent* GameWindow::PickSelectable(int x, int y, bool onlyGameSelectable, Scene* filter)
{
    GameWindow* window = GetInstance();
    if (!window || !window->IsActive())
        return nullptr;
    return SceneSeam::Get().SelectablePick(x, y, onlyGameSelectable, filter);
}

Agent* GameWindow::PickSelectableUnderCursor(int cursorIndex, bool onlyGameSelectable)
{
    InputSeam& input = InputSeam::Get();
    // Checked first, so that no position is asked for a cursor that does not exist.
    if (!input.CursorGetCursor(cursorIndex))
        return nullptr;
    int x = 0, y = 0;
    input.CursorGetDevicePosition(cursorIndex, x, y);
    return PickSelectable(x, y, onlyGameSelectable, nullptr);
}

bool GameWindow::IsAgentUnderCursor(Agent* agent, int cursorIndex)
{
    InputSeam& input = InputSeam::Get();
    if (!input.CursorGetCursor(cursorIndex))
        return false;
    WindowPoint point;
    input.CursorGetDevicePosition(cursorIndex, point.x, point.y);
    return IsAgentAtPosition(agent, point);
}

bool GameWindow::IsAgentAtPosition(Agent* agent, const WindowPoint& point)
{
    return agent && SceneSeam::Get().SelectableHitTest(agent, point.x, point.y);
}
