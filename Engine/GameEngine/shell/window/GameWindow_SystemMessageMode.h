#pragma once

#include "shell/window/CGameWinMessageMap.h"

// The mode while a system message is shown: no input reaches the input
// mappers, and key releases are swallowed.
class GameWindow_SystemMessageMode : public CGameWinMessageMap {
public:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRender() override {}
    bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId) override;
};
