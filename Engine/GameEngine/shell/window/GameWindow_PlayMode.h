#pragma once

#include "shell/window/CGameWinMessageMap.h"

// The mode of play: keyboard and mouse messages become raw input events for
// the input mappers, each mouse-button event with the agent under cursor 0,
// and the overlay is the game cursor.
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
    void OnRender() override;
    bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId) override;
};
