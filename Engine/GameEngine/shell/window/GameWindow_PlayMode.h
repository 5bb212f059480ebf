#pragma once

#include <vector>

#include "shell/window/CGameWinMessageMap.h"
#include "shell/window/CursorPicture.h"

// The mode of play: keyboard and mouse messages become raw input events for
// the input mappers, each mouse-button event with the agent under cursor 0,
// and the overlay is the game cursors.
class GameWindow_PlayMode : public CGameWinMessageMap {
public:
    // Input codes of the events the mouse makes besides its buttons.
    static constexpr int kInputCodeLeftDoubleClick = 772;
    static constexpr int kInputCodeMouseMove = 784;
    static constexpr int kInputCodeWheelForward = 801;
    static constexpr int kInputCodeWheelBack = 802;
    // Raw events from the window carry no device.
    static constexpr int kWindowDevice = -1;

    // Input queueing on, and the system cursor unwanted over the view.
    void OnActivate() override;
    // Input queueing off, and the system cursor wanted again.
    void OnDeactivate() override;
    // The game cursors, handed to the renderer (none while the window shows
    // the system cursor).
    void OnRender() override;
    bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId) override;

    // The shown game cursors in order, each after its rollover moved onto
    // the game-selectable agent under it or off the one it left; none
    // without a game window or while it shows the system cursor. `out` is
    // emptied first and keeps its capacity.
    static void GatherCursorPictures(std::vector<CursorPicture>& out);

private:
    // Kept between frames, so that a frame's cursors allocate nothing.
    std::vector<CursorPicture> mCursorPictures;
};
