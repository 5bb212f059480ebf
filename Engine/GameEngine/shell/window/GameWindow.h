#pragma once

#include <cstdint>

#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "shell/window/WindowMessage.h"

class Agent;
class CGameWinMessageMap;
class Scene;

// A position in whole pixels.
struct WindowPoint {
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const WindowPoint&) const = default;
};

// The window the game draws into, in terms no window system dictates. At
// most one exists: its constructor makes it the game-window singleton, and
// the singleton is cleared when the window's modes are destroyed (on the
// window's close) or the object is deleted. It owns the window modes that
// receive its messages and render hooks, keeps the client rectangle and the
// wish whether the system cursor may show over the view, converts between
// pixel and normalized coordinates, and is where picking starts.
// GameWindow_SDL is the real window. Main thread only.
//
// Agents and scenes are the scene library's: they cross this interface as
// plain pointers, not owned; agents keep no count, so a caller above may
// hold one in a Ptr<Agent>.
class GameWindow {
public:
    // Makes this window the singleton, creates the root mode (the play mode
    // current) and activates it.
    GameWindow();
    // Deletes the modes and clears the singleton when it is this window.
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // ---- operations of the window system ----
    // Confines the system cursor to a rectangle in screen pixels.
    virtual void ClipCursorRect(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
    // To the window (or to the forced 16:9 viewport), or, not clip, nowhere.
    virtual void ClipCursorToWindow(bool /*clip*/) {}
    // The system window; null while there is none.
    virtual void* GetHWND() { return nullptr; }
    // Whether the window has the focus.
    virtual bool IsActive() { return true; }
    virtual void GetClientRect(Rect& out) { out = mClientRect; }
    // Moves cursor `mouseDevice` to a client position in pixels. Here: a
    // mouse-move event at the position divided by the client size.
    virtual void SetCursorPosition(int mouseDevice, float x, float y);
    virtual int GetMouseCount() = 0;
    // The pixel position of a cursor in the client area; (0, 0) when unknown.
    virtual void GetCursorPixelPosition(WindowPoint& out, int cursorIndex) = 0;
    virtual int GetMouseId(int /*index*/) { return 0; }
    // The outer window in screen pixels.
    virtual void GetWindowRect(Rect& out) { out = Rect(); }
    virtual void Show(bool /*show*/) {}
    // Destroys the system window, if any, and deletes this object: the caller
    // forgets its pointer.
    virtual void Destroy() { delete this; }
    // The outer window's top-left corner in screen pixels.
    virtual void GetWindowPosition(WindowPoint& out) { out = WindowPoint(); }
    virtual void SetClientSize(int /*width*/, int /*height*/) {}
    virtual void SetFocus() {}
    // Moves the outer window's top-left corner, keeping its size.
    virtual void SetWindowPosition(int /*x*/, int /*y*/) {}
    // The title from the preferences.
    virtual void SetWindowName() {}
    virtual void SetCapture() {}
    virtual void ReleaseCapture() {}
    // Asks for one eWinMsgMouseLeave when the pointer next leaves the client area.
    virtual void TrackMouseLeave() {}
    // Whether the window is shown (a minimized window still is).
    virtual bool IsWindowVisible() { return false; }

    // ---- modes ----
    // Deletes the modes and clears the singleton; the object stays. The
    // window's close and destroy messages call it.
    void DestroyModes();
    // The render hooks of the current mode, when there is one.
    void OnRender();
    void OnSceneRender();
    void OnPostRender();
    // Null after DestroyModes.
    CGameWinMessageMap* GetCurrentMode() const { return mpCurrentMode; }
    CGameWinMessageMap* GetRootMode() const { return mpRootMode; }
    // Offers a message to the current mode: false when there is none or it
    // does not handle the message.
    bool OfferToCurrentMode(const WindowMessage& message, intptr_t& result);
    void SetSystemCursorWanted(bool wanted) { mbSystemCursorWanted = wanted; }
    bool IsSystemCursorWanted() const { return mbSystemCursorWanted; }

    // ---- coordinates: the singleton's client rectangle; (0, 0) without a
    // game window, and 0 along an axis of no extent ----
    static Vector2 ClientToNormalized(const WindowPoint& point);
    static Vector2 ViewportToScreen(const Vector2& pixels);
    // Truncated toward zero.
    static WindowPoint NormalizedToClient(const Vector2& normalized);
    static WindowPoint DeviceToViewport(const Vector2& normalized);
    static Vector2 GetCursorNormalizedPosition(int cursorIndex);
    // A position or size in pixels, toward zero; values past the pixel range
    // stop at its ends, and NaN is 0.
    static int32_t TruncateToPixel(float value);
    // The first index below GetMouseCount whose GetMouseId is the value; -1 when none.
    int FindMouseIndex(int deviceValue);
    // Every camera's planes follow the client area's new aspect: after a
    // resize, and once the render device has set the window up.
    static void UpdateCameraProjections();

    // ---- picking ----
    // The agent at a client position, or null; always null without a game
    // window or while the window is not active.
    static Agent* PickSelectable(int x, int y, bool onlyGameSelectable, Scene* filter);
    // Picks at the cursor's device position, with every scene; null when the
    // cursor does not exist.
    static Agent* PickSelectableUnderCursor(int cursorIndex, bool onlyGameSelectable);
    // Whether the agent's pick box is under the cursor; needs no active window.
    static bool IsAgentUnderCursor(Agent* agent, int cursorIndex);
    static bool IsAgentAtPosition(Agent* agent, const WindowPoint& point);

    // ---- the message loop ----
    // Takes every waiting system event, drops key repeats, and hands the rest
    // to the game window as messages; a quit event sets the engine's quit
    // flag and returns at once, leaving later events waiting. A user's move
    // of the window ends with eWinMsgExitSizeMove once no event is waiting.
    static void PumpMessages();
    // Queues a quit event; the pump that takes it ends the main loop.
    static void PostQuit();

    // Null while no window exists, and after the window's modes are destroyed.
    static GameWindow* GetInstance() { return spInstance; }
    // The window object itself, also after a close has taken the singleton
    // away (the player closed the window): whoever ends the run deletes it
    // through Destroy. Null once it is deleted.
    static GameWindow* GetWindowObject() { return spWindowObject; }

protected:
    // The frame stores the client rectangle on every size message.
    void SetClientRect(const Rect& rect) { mClientRect = rect; }

private:
    CGameWinMessageMap* mpCurrentMode = nullptr;
    CGameWinMessageMap* mpRootMode = nullptr;
    Rect mClientRect;
    bool mbSystemCursorWanted = true;

    static inline GameWindow* spInstance = nullptr;
    static inline GameWindow* spWindowObject = nullptr;
};
