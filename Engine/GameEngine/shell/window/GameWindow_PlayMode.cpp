/*
 * Turns window messages into raw input events and prepares the game cursors for drawing. A message
 * is translated to an input code, an event number, a normalized position and sometimes the agent
 * under the cursor, then queued on the input seam. Rendering walks the cursors, updates which
 * agent each one is over, and hands their pictures to the renderer. Both paths depend on the
 * window's system-cursor wish, which activation, mouse moves and mouse leaves change.
 */
#include "shell/window/GameWindow_PlayMode.h"

#include "shell/platform/VirtualKeys.h"
#include "shell/seams/InputSeam.h"
#include "shell/seams/RenderSeam.h"
#include "shell/window/GameWindow.h"

namespace {

// In the button and key messages, event 0 is a press and 1 a release. Keys pass a zero position
// and no agent.
void Queue(int inputCode, int event, const Vector2& position, Agent* agent)
{
    InputSeam::Get().QueueRawEvent(inputCode, event, position.x, position.y, agent, GameWindow_PlayMode::kWindowDevice,
                                   nullptr);
}

// The agent under cursor 0's pixel position, among the game-selectable ones.
Agent* PickUnderCursor(GameWindow& window)
{
    WindowPoint pixels;
    window.GetCursorPixelPosition(pixels, 0);
    return GameWindow::PickSelectable(pixels.x, pixels.y, true, nullptr);
}

// A mouse-button or wheel event at cursor 0, with the agent under it.
void QueueButton(GameWindow& window, int inputCode, int event)
{
    // The position and the pick both start from the window's pixel position for cursor 0, not from
    // coordinates in the message.
    const Vector2 position = GameWindow::GetCursorNormalizedPosition(0);
    Queue(inputCode, event, position, PickUnderCursor(window));
}

bool IsMouseButtonMessage(WindowMessageType type)
{
    switch (type) {
    case eWinMsgLeftButtonDown:
    case eWinMsgLeftButtonUp:
    case eWinMsgLeftButtonDoubleClick:
    case eWinMsgRightButtonDown:
    case eWinMsgRightButtonUp:
    case eWinMsgMiddleButtonDown:
    case eWinMsgMiddleButtonUp:
    case eWinMsgMouseWheel: return true;
    default: return false;
    }
}

} // namespace

void GameWindow_PlayMode::OnActivate()
{
    // Undone in OnDeactivate, so input is queued only between the two calls as far as this mode is
    // concerned.
    InputSeam::Get().SetInputEnabled(true);
    if (GameWindow* window = GameWindow::GetInstance())
        window->SetSystemCursorWanted(false);
}

void GameWindow_PlayMode::OnDeactivate()
{
    InputSeam::Get().SetInputEnabled(false);
    if (GameWindow* window = GameWindow::GetInstance())
        window->SetSystemCursorWanted(true);
}

void GameWindow_PlayMode::OnRender()
{
    GatherCursorPictures(mCursorPictures);
    RenderSeam::Get().RenderCursor(mCursorPictures);
    // The textures stay the cursors' to hold.
    mCursorPictures.clear();
}

void GameWindow_PlayMode::GatherCursorPictures(std::vector<CursorPicture>& out)
{
    out.clear();
    GameWindow* window = GameWindow::GetInstance();
    // Returning here also skips the rollover updates below, so the cursors keep the agents they
    // were last over.
    if (!window || window->IsSystemCursorWanted())
        return;
    InputSeam& input = InputSeam::Get();
    const int count = input.CursorGetCursorCount();
    for (int i = 0; i < count; ++i) {
        if (input.CursorIsHidden(i))
            continue;
        CursorPicture& picture = out.emplace_back();
        input.CursorGetDevicePosition(i, picture.mX, picture.mY);
        Agent* picked = GameWindow::PickSelectable(picture.mX, picture.mY, true, nullptr);
        // Rollover follows the pick: nothing under the cursor rolls it off, a different agent
        // rolls it off and then onto the new one, and the same agent causes no call, so staying
        // over an agent does not repeat the roll-on.
        if (!picked) {
            input.CursorRollOffAgent(i);
        } else if (picked != input.CursorGetRolloverAgent(i)) {
            input.CursorRollOffAgent(i);
            input.CursorRollOnAgent(i, picked);
        }
        // A failed lookup leaves an empty handle, whatever the call may have written to it.
        if (!input.CursorGetTexture(i, picture.mTexture))
            picture.mTexture = HandleBase();
        if (!input.CursorGetTexture(input.CursorGetPrimaryCursor(), picture.mPrimaryTexture))
            picture.mPrimaryTexture = HandleBase();
        picture.mSize = input.CursorGetSize(i);
        input.CursorGetOffset(i, picture.mOffsetX, picture.mOffsetY);
        picture.mColor = input.CursorGetColor(i);
    }
}

bool GameWindow_PlayMode::ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId)
{
    if (messageMapId != kMainMessageMap)
        return false;
    GameWindow* window = GameWindow::GetInstance();
    InputSeam& input = InputSeam::Get();
    switch (message.mType) {
    case eWinMsgKeyDown:
        // The pump drops repeats already; a repeat that gets here is dropped too.
        if (message.mbRepeat)
            return false;
        Queue(VirtualKeyToInputCode(message.mVirtualKey), 0, Vector2(), nullptr);
        break;
    case eWinMsgKeyUp: Queue(VirtualKeyToInputCode(message.mVirtualKey), 1, Vector2(), nullptr); break;
    case eWinMsgMouseMove:
        // With several cursors the raw input of each mouse queues its own events.
        if (input.CursorIsMultipleEnabled())
            break;
        if (!window || !window->IsActive())
            return false;
        Queue(kInputCodeMouseMove, 0, GameWindow::ClientToNormalized(WindowPoint{message.mX, message.mY}), nullptr);
        // A tracking request covers one leave only, so each move asks again.
        window->TrackMouseLeave();
        window->SetSystemCursorWanted(false);
        break;
    case eWinMsgMouseLeave:
        if (input.CursorIsMultipleEnabled())
            break;
        if (!window)
            return false;
        // Event 1 of the mouse-move code marks the leave; its position is a plain (0, 0), not
        // where the pointer went out.
        Queue(kInputCodeMouseMove, 1, Vector2(), nullptr);
        window->SetSystemCursorWanted(true);
        break;
    case eWinMsgRawInput:
        // Raw input is passed on only with several cursors; otherwise the ordinary mouse messages
        // do the work and this one is swallowed.
        if (input.CursorIsMultipleEnabled())
            input.RawInputHandleInput(message.mpRawInput);
        break;
    case eWinMsgActivate:
        if (message.mbActive && window)
            window->SetSystemCursorWanted(false);
        // Reported as unhandled even after the cursor change, so the sender can go on with its own
        // handling of activation.
        return false;
    default:
        if (!IsMouseButtonMessage(message.mType))
            return false;
        if (input.CursorIsMultipleEnabled())
            break;
        if (!window)
            return false;
        switch (message.mType) {
        case eWinMsgLeftButtonDown: {
            // Captured so that a drag leaving the window still delivers the button's release,
            // which ends the capture below.
            window->SetCapture();
            float x = 0.0f, y = 0.0f;
            // Here the position comes from the input seam's cursor, while the agent is still
            // picked at the window's pixel position.
            input.CursorGetCursorPosition(0, x, y);
            Queue(kInputCodeLeftButton, 0, Vector2(x, y), PickUnderCursor(*window));
            break;
        }
        case eWinMsgLeftButtonUp:
            window->ReleaseCapture();
            QueueButton(*window, kInputCodeLeftButton, 1);
            break;
        case eWinMsgLeftButtonDoubleClick:
            window->SetCapture();
            // The double click has an input code of its own, queued once as event 1. The capture
            // lasts until the next left-button release.
            QueueButton(*window, kInputCodeLeftDoubleClick, 1);
            break;
        case eWinMsgMiddleButtonDown: QueueButton(*window, kInputCodeMiddleButton, 0); break;
        case eWinMsgMiddleButtonUp: QueueButton(*window, kInputCodeMiddleButton, 1); break;
        case eWinMsgRightButtonDown: QueueButton(*window, kInputCodeRightButton, 0); break;
        case eWinMsgRightButtonUp: QueueButton(*window, kInputCodeRightButton, 1); break;
        default: {
            // The wheel: the direction only, however far it turned.
            const uint16_t delta = uint16_t(int16_t(message.mWheelDelta));
            // Read as unsigned 16 bits, a negative turn becomes a large number: 120 stays 120 and
            // is forward, while -120 becomes 65416 and is back.
            QueueButton(*window, delta < 32767 ? kInputCodeWheelForward : kInputCodeWheelBack, 1);
            break;
        }
        }
        break;
    }
    result = 1;
    return true;
}
