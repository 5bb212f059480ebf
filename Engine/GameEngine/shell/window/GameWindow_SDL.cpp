/*
 * Implements the game window on SDL 2: it creates the system window, reports its creation, size
 * and destruction as window messages, and maps positions, cursor confinement and styles to SDL
 * calls. Construction can stop early, leaving no system window; the methods that use it test for
 * that and do nothing or return zeros. SDL places a window by its client corner, while this
 * interface uses the outer corner, so the decorations are added or taken off in between. Cursor
 * positions live in the input seam, and in fullscreen the client size is the renderer's
 * resolution.
 */
#include "shell/window/GameWindow_SDL.h"

#include <SDL.h>

#include <vector>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "meta/MathTypeDescriptions.h"
#include "Platform/os/IcoFile.h"
#include "Platform/os/SdlDrivers.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/RenderSeam.h"

namespace {

struct Borders {
    int mTop = 0, mLeft = 0, mBottom = 0, mRight = 0;
};

// The decorations around the client area; none where the driver cannot tell.
Borders GetBorders(SDL_Window* window)
{
    Borders borders;
    // SDL returns nonzero on failure; all four sides are then reset to 0, so the outer and client
    // rectangles coincide.
    if (SDL_GetWindowBordersSize(window, &borders.mTop, &borders.mLeft, &borders.mBottom, &borders.mRight) != 0)
        borders = Borders();
    return borders;
}

// The whole file, or nothing when it cannot be read or is too large to be an icon.
bool ReadWholeFile(const String& name, std::vector<uint8_t>& bytes)
{
    FileSysBase* fileSys = FileSysBase::GetRoot();
    FileInterface* file = fileSys ? fileSys->OpenFile(name, FileInterface::eModeRead) : nullptr;
    if (!file)
        return false;
    const int size = file->GetSize();
    // The size is checked before the buffer grows, so an oversized file costs no memory. A short
    // read counts as a failure, and the file is closed either way.
    bool read = size > 0 && size_t(size) <= IcoFile::kMaxFileSize;
    if (read) {
        bytes.resize(size_t(size));
        read = file->Read(bytes.data(), size) == size;
    }
    fileSys->CloseFile(file);
    return read;
}

} // namespace

GameWindow_SDL::GameWindow_SDL()
{
    // On failure the object still exists, with the modes made by the base constructor but without
    // a system window.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ConsolePrintf(0, nullptr, "The game window cannot be made: %s\n", SDL_GetError());
        return;
    }
    // Remembered because SDL counts subsystem starts: the destructor may only undo one that
    // succeeded, even when no window follows.
    mbVideoStarted = true;
    // The render device draws with OpenGL; drivers without it still get a window.
    mpWindow = SDL_CreateWindow(kCreationTitle, kCreationX, kCreationY, kCreationWidth, kCreationHeight,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!mpWindow)
        mpWindow = SDL_CreateWindow(kCreationTitle, kCreationX, kCreationY, kCreationWidth, kCreationHeight,
                                    SDL_WINDOW_HIDDEN);
    if (!mpWindow) {
        ConsolePrintf(0, nullptr, "The game window cannot be made: %s\n", SDL_GetError());
        return;
    }
    mWindowId = SDL_GetWindowID(mpWindow);
    // A headless driver never gives the focus: the window counts as in front,
    // so a run without a display neither stalls nor loses its picks.
    mbActive = SdlDrivers::IsHeadless(SDL_GetCurrentVideoDriver()) ||
               (SDL_GetWindowFlags(mpWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // The creation message comes first, then the size, both before the preferences are read. A
    // usable preferred size then sends its own size message through SetClientSize.
    WindowMessage create;
    create.mType = eWinMsgCreate;
    Dispatch(create);
    SendSize();
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        Vector2 size;
        prefs->GetKeyValue<Vector2>(kWindowSizeKey, size, 1);
        SetClientSize(TruncateToPixel(size.x), TruncateToPixel(size.y));
    }
    NoteOwnGeometry();
    // Found through the mounted folders and archives, and read through them.
    // Linux executables carry no icon: without the file the window has the
    // desktop's default one.
    if (FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(kIconFileName))
        SetIconFromFile(kIconFileName);
}

GameWindow_SDL::~GameWindow_SDL()
{
    // Does nothing when Destroy has already closed the window. The order here matters: window
    // first, then the cursor, and the video subsystem last, since both belong to it.
    DestroySystemWindow();
    if (mpBlankCursor)
        SDL_FreeCursor(mpBlankCursor);
    if (mbVideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

GameWindow_SDL* GameWindow_SDL::GetInstance()
{
    // Null when there is no singleton, and also when it is another kind of game window.
    return dynamic_cast<GameWindow_SDL*>(GameWindow::GetInstance());
}

void GameWindow_SDL::DestroySystemWindow()
{
    if (!mpWindow)
        return;
    // Sent while the handle is still valid, so whoever handles it can still use the window.
    // Clearing the pointer afterwards makes a second call harmless.
    WindowMessage destroy;
    destroy.mType = eWinMsgDestroy;
    Dispatch(destroy);
    SDL_DestroyWindow(mpWindow);
    mpWindow = nullptr;
}

void GameWindow_SDL::Destroy()
{
    // The object never outlives its window: a frame left without a handle
    // would be unreachable.
    DestroySystemWindow();
    delete this;
}

bool GameWindow_SDL::IsFullscreen() const
{
    // SDL's desktop-fullscreen flag includes this bit, so the test covers both kinds of
    // fullscreen.
    return mpWindow && (SDL_GetWindowFlags(mpWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GameWindow_SDL::ClipCursorRect(int left, int top, int right, int bottom)
{
    if (!mpWindow)
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(mpWindow, &x, &y);
    // SDL wants the rectangle relative to the client area, as a corner and a size. With the window
    // at (100, 50), a screen rectangle from (300, 150) to (500, 250) becomes corner (200, 100),
    // size 200 by 100.
    const SDL_Rect rect = {left - x, top - y, right - left, bottom - top};
    SDL_SetWindowMouseRect(mpWindow, &rect);
}

void GameWindow_SDL::ClipCursorToWindow(bool clip)
{
    if (!mpWindow)
        return;
    if (!clip) {
        // A null rectangle lifts the confinement.
        SDL_SetWindowMouseRect(mpWindow, nullptr);
        return;
    }
    Rect area;
    RenderSeam& render = RenderSeam::Get();
    // With a forced aspect the picture may fill only part of the window, so the pointer is kept to
    // that part.
    if (render.GetForceAspect()) {
        render.GetViewportRect(area);
    } else {
        int width = 0, height = 0;
        SDL_GetWindowSize(mpWindow, &width, &height);
        area = Rect{0, 0, width, height};
    }
    const SDL_Rect rect = {area.left, area.top, area.Width(), area.Height()};
    SDL_SetWindowMouseRect(mpWindow, &rect);
}

void GameWindow_SDL::GetClientRect(Rect& out)
{
    RenderSeam& render = RenderSeam::Get();
    // The stored rectangle counts only while windowed. In fullscreen the renderer's resolution
    // replaces it, and every conversion in the base class that asks for the client size follows.
    if (render.IsWindowed()) {
        GameWindow::GetClientRect(out);
        return;
    }
    int width = 0, height = 0;
    render.GetResolution(width, height);
    out = Rect{0, 0, width, height};
}

void GameWindow_SDL::SetCursorPosition(int mouseDevice, float x, float y)
{
    // With a single cursor GetMouseCount is 1 and GetMouseId is 0, so only device 0 gets past this
    // check.
    const int index = FindMouseIndex(mouseDevice);
    if (index < 0)
        return;
    InputSeam& input = InputSeam::Get();
    // The input seam's position is stored directly, so GetCursorPixelPosition can read the new
    // place without waiting for SDL to report the move.
    if (index == 0)
        input.RawInputSetCursorPosition(x, y);
    if (input.CursorIsMultipleEnabled()) {
        // With several cursors the system pointer is not moved; only the stored position of that
        // mouse changes.
        input.RawInputSetMousePosition(index, x, y);
        return;
    }
    if (index == 0 && mpWindow)
        SDL_WarpMouseInWindow(mpWindow, TruncateToPixel(x), TruncateToPixel(y));
}

int GameWindow_SDL::GetMouseCount()
{
    InputSeam& input = InputSeam::Get();
    return input.CursorIsMultipleEnabled() ? input.RawInputGetMouseCount() : 1;
}

void GameWindow_SDL::GetCursorPixelPosition(WindowPoint& out, int cursorIndex)
{
    // Cleared first: a cursor other than 0 while multiple cursors are off leaves by the last
    // branch with (0, 0).
    out = WindowPoint();
    InputSeam& input = InputSeam::Get();
    float x = 0.0f, y = 0.0f;
    if (!input.DirectInputIsJoystickEnabled() && cursorIndex == 0) {
        input.RawInputGetCursorPosition(x, y);
    } else if (input.CursorIsMultipleEnabled()) {
        input.RawInputGetMousePosition(cursorIndex, x, y);
    } else if (cursorIndex == 0) {
        // The pointer where the window last saw it: SDL's own mouse state
        // misses the events tests and tools push.
        input.RawInputGetCursorPosition(x, y);
    } else {
        return;
    }
    out = WindowPoint{TruncateToPixel(x), TruncateToPixel(y)};
}

int GameWindow_SDL::GetMouseId(int index)
{
    InputSeam& input = InputSeam::Get();
    return input.CursorIsMultipleEnabled() ? input.RawInputGetMouseButtons(index) : 0;
}

void GameWindow_SDL::GetWindowRect(Rect& out)
{
    out = Rect();
    if (!mpWindow)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(mpWindow, &x, &y);
    SDL_GetWindowSize(mpWindow, &width, &height);
    const Borders borders = GetBorders(mpWindow);
    // With the client corner at (100, 130), a size of 800 by 600 and borders of 8 left, right and
    // below and 30 above, the result runs from (92, 100) to (908, 738).
    out = Rect{x - borders.mLeft, y - borders.mTop, x + width + borders.mRight, y + height + borders.mBottom};
}

void GameWindow_SDL::Show(bool show)
{
    if (!mpWindow)
        return;
    // Shown normally is also activated, as the desktop allows.
    if (show) {
        SDL_ShowWindow(mpWindow);
        SDL_RaiseWindow(mpWindow);
    } else {
        SDL_HideWindow(mpWindow);
    }
    mbShown = show;
}

void GameWindow_SDL::GetWindowPosition(WindowPoint& out)
{
    out = WindowPoint();
    if (!mpWindow)
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(mpWindow, &x, &y);
    const Borders borders = GetBorders(mpWindow);
    // The same corner as in GetWindowRect, and the one that SetWindowPosition takes, so a saved
    // position can be restored without drifting by the width of the borders.
    out = WindowPoint{x - borders.mLeft, y - borders.mTop};
}

void GameWindow_SDL::SetClientSize(int width, int height)
{
    // An absent "Window Size" reads (0, 0): the window keeps its size.
    if (!mpWindow || width <= 0 || height <= 0)
        return;
    // SDL sizes the client area, so no borders are added here.
    SDL_SetWindowSize(mpWindow, width, height);
    NoteOwnGeometry();
    SendSize();
}

void GameWindow_SDL::SetFocus()
{
    if (mpWindow)
        SDL_RaiseWindow(mpWindow);
}

void GameWindow_SDL::SetWindowPosition(int x, int y)
{
    if (!mpWindow)
        return;
    const Borders borders = GetBorders(mpWindow);
    // The reverse of GetWindowPosition: with borders of 8 and 30, an outer corner of (92, 100)
    // puts the client corner at (100, 130).
    SDL_SetWindowPosition(mpWindow, x + borders.mLeft, y + borders.mTop);
    NoteOwnGeometry();
}

void GameWindow_SDL::SetWindowName()
{
    if (mpWindow)
        SDL_SetWindowTitle(mpWindow, GetWindowName().c_str());
}

void GameWindow_SDL::SetCapture()
{
    // Drivers without capture keep the pointer to the window as it is.
    if (mpWindow)
        SDL_CaptureMouse(SDL_TRUE);
}

void GameWindow_SDL::ReleaseCapture()
{
    if (mpWindow)
        SDL_CaptureMouse(SDL_FALSE);
}

void GameWindow_SDL::ApplyWindowStyle()
{
    if (!mpWindow)
        return;
    // Read once before anything changes, so the border test below sees the style the window had on
    // entry.
    const Uint32 flags = SDL_GetWindowFlags(mpWindow);
    if (flags & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(mpWindow, 0);
        // Not every driver gives the windowed size back.
        int width = 0, height = 0;
        SDL_GetWindowSize(mpWindow, &width, &height);
        // A width above 0 means ApplyInitialWindowStyle saved a size before going fullscreen;
        // without one SDL's own size stands.
        if (mWindowedSize.x > 0 && (width != mWindowedSize.x || height != mWindowedSize.y))
            SDL_SetWindowSize(mpWindow, mWindowedSize.x, mWindowedSize.y);
    }
    if (flags & SDL_WINDOW_BORDERLESS)
        SDL_SetWindowBordered(mpWindow, SDL_TRUE);
    SDL_SetCursor(SDL_GetDefaultCursor());
    NoteOwnGeometry();
    // Sent last, after the style and size calls above.
    SendSize();
}

void GameWindow_SDL::ApplyInitialWindowStyle()
{
    // Being fullscreen already ends the call, because reading the size now would overwrite the
    // saved windowed size with the fullscreen one.
    if (!mpWindow || IsFullscreen())
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(mpWindow, &width, &height);
    mWindowedSize = WindowPoint{width, height};
    // Desktop fullscreen covers the screen at the desktop's own resolution, without changing the
    // display mode.
    SDL_SetWindowFullscreen(mpWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SendSize();
}

void GameWindow_SDL::ClientRectToScreen(Rect& rect)
{
    if (!mpWindow)
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(mpWindow, &x, &y);
    // Client coordinates start at the window's SDL position, so all four edges shift by it and the
    // size stays the same. Without a window the rectangle is left as it was.
    rect = Rect{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

void GameWindow_SDL::LoadWindowPosition()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    Rect position;
    // Only the corner is used; the size has its own preference, read in the constructor. Without
    // loaded preferences or a stored position the window stays where it is.
    if (prefs && prefs->GetKeyValue<Rect>(kWindowPositionKey, position, 1))
        SetWindowPosition(position.left, position.top);
}

void GameWindow_SDL::SaveWindowPosition()
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    if (!prefs)
        return;
    WindowPoint corner;
    GetWindowPosition(corner);
    // Right and bottom are written as 0, since LoadWindowPosition reads only left and top. An
    // outer corner of (92, 100) is stored as (92, 100, 0, 0).
    prefs->SetKeyValue<Rect>(kWindowPositionKey, Rect{corner.x, corner.y, 0, 0}, true);
}

String GameWindow_SDL::GetWindowName()
{
    // The default is also the result when no preferences are loaded.
    String name = kDefaultWindowName;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<String>(kWindowNameKey, name, 1);
    return name;
}

bool GameWindow_SDL::SetIconFromFile(const String& name)
{
    std::vector<uint8_t> bytes;
    IcoFile::Image image;
    // The tests run in order: the file is read only for an existing window and decoded only after
    // a full read. A failure at any of them leaves the icon and mIconSize unchanged.
    if (!mpWindow || !ReadWholeFile(name, bytes) || !IcoFile::DecodeLargestImage(bytes.data(), bytes.size(), image))
        return false;
    // The surface borrows the pixels of `image` instead of copying them, so `image` must outlive
    // it. A row is four bytes per pixel: 128 bytes for an icon 32 wide.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.mPixels.data(), image.mWidth, image.mHeight, 32,
                                                              image.mWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    SDL_SetWindowIcon(mpWindow, surface);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(surface);
    mIconSize = WindowPoint{image.mWidth, image.mHeight};
    return true;
}

void GameWindow_SDL::GetDrawableSize(int& width, int& height)
{
    // Both stay 0 without a window. The size is in real pixels, which can differ from
    // SDL_GetWindowSize on a high-density display.
    width = 0;
    height = 0;
    if (mpWindow)
        SDL_GetWindowSizeInPixels(mpWindow, &width, &height);
}
