/*
 * Switches the input seam off when this window mode becomes active and on again when it ends;
 * meanwhile key releases are consumed and other messages reported unhandled.
 */
#include "shell/window/GameWindow_SystemMessageMode.h"

#include "shell/seams/InputSeam.h"

void GameWindow_SystemMessageMode::OnActivate()
{
    InputSeam::Get().SetInputEnabled(false);
}

void GameWindow_SystemMessageMode::OnDeactivate()
{
    InputSeam::Get().SetInputEnabled(true);
}

bool GameWindow_SystemMessageMode::ProcessWindowMessage(const WindowMessage& message, intptr_t& result,
                                                        int /*messageMapId*/)
{
    if (message.mType != eWinMsgKeyUp)
        return false;
    result = 1;
    return true;
}
