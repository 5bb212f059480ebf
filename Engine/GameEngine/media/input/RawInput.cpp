/*
 * Keeps a position for each mouse device, moves it by the device's relative motion and queues
 * input events that carry the mouse's cursor index. HandleInput captures the pointer when it is
 * inside the active window, and gives it back once a mouse's position leaves the client area.
 * Buttons and the wheel are queued at once, while motion waits for QueueMouseMoves, which compares
 * each position with the one it last reported. All of it works on one static state that Shutdown
 * resets.
 */
#include "media/input/RawInput.h"

#include <algorithm>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "media/input/Cursor.h"
#include "media/input/InputCodes.h"
#include "media/input/InputMapper.h"
#include "shell/window/GameWindow.h"

namespace {

// Positions are client pixels; the mPrev pair is the position the last move event reported.
struct MouseRecord {
    uint32_t mDevice = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mPrevX = 0.0f;
    float mPrevY = 0.0f;
    int mCursorIndex = 0;
};

struct RawInputState {
    std::vector<MouseRecord> mMice;
    bool mbCaptured = false;
    RawMouseSystem* mpSystem = nullptr;
    float mCursorX = 0.0f;
    float mCursorY = 0.0f;
};

RawInputState& State()
{
    static RawInputState sState;
    return sState;
}

// All four edges count as inside, which matches Clamp: a clamped position is still inside.
bool Inside(const Rect& rect, float x, float y)
{
    return x >= float(rect.left) && x <= float(rect.right) && y >= float(rect.top) && y <= float(rect.bottom);
}

void Clamp(const Rect& rect, MouseRecord& mouse)
{
    mouse.mX = std::clamp(mouse.mX, float(rect.left), float(rect.right));
    mouse.mY = std::clamp(mouse.mY, float(rect.top), float(rect.bottom));
}

// The result points into the vector, so it is good only until another mouse is added.
MouseRecord& FindOrAddMouse(uint32_t device, GameWindow* window)
{
    std::vector<MouseRecord>& mice = State().mMice;
    for (MouseRecord& mouse : mice)
        if (mouse.mDevice == device)
            return mouse;
    MouseRecord mouse;
    mouse.mDevice = device;
    if (window) {
        Rect rect;
        window->GetClientRect(rect);
        mouse.mX = float((rect.left + rect.right) / 2);
        mouse.mY = float((rect.top + rect.bottom) / 2);
    }
    // Born where it is: no move event for a new mouse.
    mouse.mPrevX = mouse.mX;
    mouse.mPrevY = mouse.mY;
    const int count = int(mice.size());
    // With one cursor, the first mouse takes cursor 0 (1 > 0); the second finds none left (1 > 1
    // fails), so a cursor is added and it takes the last index.
    if (Cursor::GetCursorCount() > count) {
        mouse.mCursorIndex = count;
    } else {
        Cursor::AddCursor();
        mouse.mCursorIndex = Cursor::GetCursorCount() - 1;
    }
    mice.push_back(mouse);
    return mice.back();
}

void SetPointerHidden(GameWindow& window, bool hidden)
{
    window.SetSystemCursorWanted(!hidden);
    if (RawMouseSystem* system = State().mpSystem)
        system->SetPointerHidden(hidden);
}

// Every event of one input shares the same whole-pixel position and the same picked agent.
void QueueButtonEvents(const MouseRecord& mouse, const RawMouseInput& input)
{
    const WindowPoint pixel{int(mouse.mX), int(mouse.mY)};
    const Vector2 at = GameWindow::ClientToNormalized(pixel);
    Agent* agent = GameWindow::PickSelectable(pixel.x, pixel.y, true, nullptr);
    RawMouseSystem* system = State().mpSystem;
    // With the buttons swapped, the left flags queue the right button's code and the right flags
    // the left's.
    const bool swapped = system && system->AreButtonsSwapped();
    const int primary = swapped ? InputCode::kMouseRightButton : InputCode::kMouseLeftButton;
    const int secondary = swapped ? InputCode::kMouseLeftButton : InputCode::kMouseRightButton;
    const struct {
        uint16_t mFlags;
        int mCode;
        int mType;
    } kButtons[] = {
        {RawMouseInput::eLeftDown, primary, 0},
        {RawMouseInput::eLeftUp, primary, 1},
        {RawMouseInput::eMiddleDown, InputCode::kMouseMiddleButton, 0},
        {RawMouseInput::eMiddleUp, InputCode::kMouseMiddleButton, 1},
        {RawMouseInput::eRightDown, secondary, 0},
        {RawMouseInput::eRightUp, secondary, 1},
        {RawMouseInput::eButton4Down | RawMouseInput::eButton5Down, InputCode::kMouseXButton, 0},
        {RawMouseInput::eButton4Up | RawMouseInput::eButton5Up, InputCode::kMouseXButton, 1},
    };
    for (const auto& button : kButtons)
        if (input.mButtonFlags & button.mFlags)
            InputMapper::QueueRawEvent(button.mCode, button.mType, at.x, at.y, agent, mouse.mCursorIndex);
    if (input.mButtonFlags & RawMouseInput::eWheel) {
        // Read as unsigned 16 bits, a delta of 120 stays 120 and means up, while -120 becomes
        // 65416 and means down.
        const int code = uint16_t(input.mWheelDelta) < 0x7FFF ? InputCode::kMouseWheelUp : InputCode::kMouseWheelDown;
        InputMapper::QueueRawEvent(code, 1, at.x, at.y, agent, mouse.mCursorIndex);
    }
}

} // namespace

void RawInput::Initialize(RawMouseSystem* system)
{
    ConsolePrintf(0, nullptr, "RawInput::Initialize()\n");
    State().mpSystem = system;
    State().mbCaptured = false;
}

void RawInput::Shutdown()
{
    RawInputState& state = State();
    // The system is needed to show the pointer, so this comes before the reset that forgets it.
    if (state.mbCaptured && state.mpSystem)
        state.mpSystem->SetPointerHidden(false);
    state = RawInputState();
}

void RawInput::HandleInput(const RawMouseInput& input)
{
    GameWindow* window = GameWindow::GetInstance();
    if (!window)
        return;
    RawInputState& state = State();
    Rect rect;
    window->GetClientRect(rect);
    const float px = float(input.mPointerX), py = float(input.mPointerY);
    // Without the capture, input counts only over the client area of an active window.
    if (!state.mbCaptured && (!Inside(rect, px, py) || !window->IsActive()))
        return;
    MouseRecord& mouse = FindOrAddMouse(input.mDevice, window);
    // The capture starts at the pointer's own position, so the cursor carries on from there; this
    // input's delta is not added.
    if (!state.mbCaptured) {
        SetPointerHidden(*window, true);
        state.mbCaptured = true;
        mouse.mX = px;
        mouse.mY = py;
    } else {
        mouse.mX += float(input.mDeltaX);
        mouse.mY += float(input.mDeltaY);
    }
    // Tested before the clamp, which would hide the exit. With a right edge of 800, a mouse at 795
    // moved by 10 reaches 805: the pointer is placed there, the capture ends and the record is
    // clamped to 800. Buttons in that input are not queued.
    if (Inside(rect, mouse.mX, mouse.mY)) {
        if (state.mpSystem)
            state.mpSystem->ParkPointer((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        QueueButtonEvents(mouse, input);
    } else {
        // The cursor left the window: the system pointer takes over there.
        if (state.mpSystem)
            state.mpSystem->PlacePointer(int(mouse.mX), int(mouse.mY));
        state.mbCaptured = false;
        SetPointerHidden(*window, false);
    }
    Clamp(rect, mouse);
}

void RawInput::QueueMouseMoves()
{
    if (!Cursor::IsMultipleEnabled() || !GameWindow::GetInstance())
        return;
    for (MouseRecord& mouse : State().mMice) {
        // Several inputs since the last call merge into one event, and a mouse pushed against an
        // edge queues none, since its clamped position stays the same.
        if (mouse.mX == mouse.mPrevX && mouse.mY == mouse.mPrevY)
            continue;
        const Vector2 at = GameWindow::ClientToNormalized(WindowPoint{int(mouse.mX), int(mouse.mY)});
        InputMapper::QueueRawEvent(InputCode::kMouseMove, 0, at.x, at.y, nullptr, mouse.mCursorIndex);
        mouse.mPrevX = mouse.mX;
        mouse.mPrevY = mouse.mY;
    }
}

int RawInput::GetMouseCount()
{
    return int(State().mMice.size());
}

int RawInput::GetMouseCursorIndex(int i)
{
    return i >= 0 && i < GetMouseCount() ? State().mMice[size_t(i)].mCursorIndex : -1;
}

void RawInput::GetMousePosition(int i, float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    if (i < 0 || i >= GetMouseCount())
        return;
    x = State().mMice[size_t(i)].mX;
    y = State().mMice[size_t(i)].mY;
}

// The last reported position is left alone, so the next QueueMouseMoves can report the jump.
// Without a window nothing is clamped.
void RawInput::SetMousePosition(int i, float x, float y)
{
    if (i < 0 || i >= GetMouseCount())
        return;
    MouseRecord& mouse = State().mMice[size_t(i)];
    mouse.mX = x;
    mouse.mY = y;
    if (GameWindow* window = GameWindow::GetInstance()) {
        Rect rect;
        window->GetClientRect(rect);
        Clamp(rect, mouse);
    }
}

bool RawInput::IsCaptured()
{
    return State().mbCaptured;
}

void RawInput::GetCursorPosition(float& x, float& y)
{
    x = State().mCursorX;
    y = State().mCursorY;
}

void RawInput::SetCursorPosition(float x, float y)
{
    State().mCursorX = x;
    State().mCursorY = y;
}
