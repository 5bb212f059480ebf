/*
 * Switches between the play and system-message modes by slot number, passing messages and hooks to
 * whichever is current. Both modes live as long as this object, so a switch only deactivates one
 * and activates the other.
 */
#include "shell/window/GameWindow_GameMode.h"

#include "shell/window/GameWindow_PlayMode.h"
#include "shell/window/GameWindow_SystemMessageMode.h"

GameWindow_GameMode::GameWindow_GameMode()
{
    mpSubModes[eSubModePlay] = new GameWindow_PlayMode;
    mpSubModes[eSubModeSystemMessage] = new GameWindow_SystemMessageMode;
}

GameWindow_GameMode::~GameWindow_GameMode()
{
    for (CGameWinMessageMap*& mode : mpSubModes) {
        delete mode;
        mode = nullptr;
    }
}

CGameWinMessageMap* GameWindow_GameMode::GetSubModeObject(int index) const
{
    // Slot 0 stays null, so the callers test the result before using it.
    return index >= 0 && index < eSubModeCount ? mpSubModes[index] : nullptr;
}

void GameWindow_GameMode::OnActivate()
{
    if (CGameWinMessageMap* mode = Current())
        mode->OnActivate();
}

void GameWindow_GameMode::OnDeactivate()
{
    if (CGameWinMessageMap* mode = Current())
        mode->OnDeactivate();
}

void GameWindow_GameMode::OnRender()
{
    if (CGameWinMessageMap* mode = Current())
        mode->OnRender();
}

void GameWindow_GameMode::OnPostRender()
{
    if (CGameWinMessageMap* mode = Current())
        mode->OnPostRender();
}

bool GameWindow_GameMode::ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId)
{
    CGameWinMessageMap* mode = Current();
    return mode && mode->ProcessWindowMessage(message, result, messageMapId);
}

void GameWindow_GameMode::SetSubMode(int index)
{
    // Selecting the current slot again must not run its deactivate and activate hooks a second
    // time.
    if (index == mCurrentSubMode || index < 0 || index >= eSubModeCount)
        return;
    if (CGameWinMessageMap* mode = Current())
        mode->OnDeactivate();
    // Changed between the two hooks: the old mode is deactivated while still current, and the new
    // one is already current when activated.
    mCurrentSubMode = index;
    if (CGameWinMessageMap* mode = Current())
        mode->OnActivate();
}
