#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "shell/window/GameWindow.h"

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

// The game's top-level window, an SDL window. It handles the messages that
// concern the window and the application (close, size, focus, Alt+Return,
// Alt+F4, the end of a move) and offers every other to the current window
// mode. Its SDL handle is what the render device presents to. Created hidden
// and windowed, never on top of other windows. Main thread only.
class GameWindow_SDL : public GameWindow {
public:
    // The title at creation; SetWindowName replaces it at once.
    static constexpr const char* kCreationTitle = "Game Window";
    // The title without the "Game Window Name" preference.
    static constexpr const char* kDefaultWindowName = "Corvane Games";
    static constexpr int kCreationX = 30;
    static constexpr int kCreationY = 30;
    static constexpr int kCreationWidth = 800;
    static constexpr int kCreationHeight = 450;
    static constexpr const char* kIconFileName = "Velmora.ico";
    // Preference keys: the client size (Vector2), the outer window's
    // top-left corner (Rect, left and top used) and the title (String).
    static constexpr const char* kWindowSizeKey = "Window Size";
    static constexpr const char* kWindowPositionKey = "Game Window Position";
    static constexpr const char* kWindowNameKey = "Game Window Name";

    // Makes the window (the singleton from here on), titles it, gives it the
    // client size of "Window Size" from the loaded preferences and the icon
    // of "Velmora.ico" from the mounted folders. When SDL cannot make a
    // window a console line says why and the object has no handle.
    GameWindow_SDL();
    // Destroys the SDL window if it is still there.
    ~GameWindow_SDL() override;

    // The singleton when it is an SDL window; else null.
    static GameWindow_SDL* GetInstance();

    // ---- GameWindow ----
    // Within the client area: SDL confines the pointer to its window.
    void ClipCursorRect(int left, int top, int right, int bottom) override;
    void ClipCursorToWindow(bool clip) override;
    void* GetHWND() override { return mpWindow; }
    bool IsActive() override { return mpWindow && mbActive; }
    // Windowed: the stored client rectangle; full screen: the back buffer.
    void GetClientRect(Rect& out) override;
    void SetCursorPosition(int mouseDevice, float x, float y) override;
    int GetMouseCount() override;
    void GetCursorPixelPosition(WindowPoint& out, int cursorIndex) override;
    int GetMouseId(int index) override;
    void GetWindowRect(Rect& out) override;
    void Show(bool show) override;
    void Destroy() override;
    void GetWindowPosition(WindowPoint& out) override;
    // Sizes of 0 or below leave the size as it is.
    void SetClientSize(int width, int height) override;
    void SetFocus() override;
    void SetWindowPosition(int x, int y) override;
    void SetWindowName() override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void TrackMouseLeave() override { mbMouseLeaveWanted = true; }
    bool IsWindowVisible() override { return mpWindow && mbShown; }

    // ---- the window and its preferences ----
    // Windowed: frame and decorations, leaves full screen.
    void ApplyWindowStyle();
    // Full screen: no frame, the whole display.
    void ApplyInitialWindowStyle();
    // Client to screen pixels, both corners.
    void ClientRectToScreen(Rect& rect);
    // Moves the window to the left and top of "Game Window Position" when
    // the loaded preferences hold it.
    void LoadWindowPosition();
    // Stores the window's top-left corner as "Game Window Position".
    void SaveWindowPosition();
    // "Game Window Name" from the loaded preferences, else the default.
    String GetWindowName();
    // Makes the largest image of an icon file the window's icon. False, and
    // the icon unchanged, when the file is missing, too large or holds no
    // image this engine decodes.
    bool SetIconFromFile(const String& name);
    // The size of the icon the window was given; (0, 0) when none.
    WindowPoint GetIconSize() const { return mIconSize; }
    // The drawable size in pixels; (0, 0) without a window.
    void GetDrawableSize(int& width, int& height);

    // ---- messages ----
    // The frame's own message map: true when handled, `result` then the result.
    bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result);
    // Translates one SDL event for this window into messages and processes
    // them; events of other windows and unknown events are ignored.
    void HandleEvent(const SDL_Event& event);
    // After the events waiting: the end of a move or size the user made.
    void FinishEvents();

private:
    void OnSysKeyDown(int virtualKey);
    void OnActivateApp(bool active);
    void OnPowerBroadcast(int powerEvent);
    void OnExitSizeMove();
    // The client rectangle from the window's current size, as a size message.
    void SendSize();
    // Notes where and how large the engine itself just made the window. SDL
    // reports the engine's own moves and sizes like the user's; only an
    // event that lands elsewhere is the user's, and only the user's end in
    // the exit-size-move message that stores the position.
    void NoteOwnGeometry();
    // A mouse event as the raw input message, and the pointer's position.
    void PassMouseEvent(const SDL_Event& event, int x, int y);
    void PassRawInput(const SDL_Event& event);
    // True for a move (or size, `isSize`) to what the engine last made.
    bool IsOwnGeometry(bool isSize, int x, int y) const;
    void Dispatch(const WindowMessage& message);
    void DestroySystemWindow();
    bool IsFullscreen() const;

    SDL_Window* mpWindow = nullptr;
    SDL_Cursor* mpBlankCursor = nullptr;
    uint32_t mWindowId = 0;
    bool mbVideoStarted = false;
    bool mbShown = false;
    bool mbActive = false;
    bool mbMouseLeaveWanted = false;
    bool mbSizeMoveEnding = false;
    // What NoteOwnGeometry saw; forgotten at the user's first change.
    bool mbOwnGeometryKnown = false;
    WindowPoint mOwnPosition;
    WindowPoint mOwnSize;
    WindowPoint mIconSize;
    // The client size before the last switch to full screen.
    WindowPoint mWindowedSize;
};
