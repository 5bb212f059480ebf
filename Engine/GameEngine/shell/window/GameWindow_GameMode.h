#pragma once

#include "shell/window/CGameWinMessageMap.h"

// The game window's root mode: it holds the sub-modes and forwards every
// message and hook to the current one, except the scene-render hook, which
// stops here. The play mode is current from the start.
class GameWindow_GameMode : public CGameWinMessageMap {
public:
    enum SubMode : int {
        eSubModeNone = 0,
        eSubModePlay = 1,
        eSubModeSystemMessage = 2,
        eSubModeCount = 3,
    };

    GameWindow_GameMode();
    // Deletes the sub-modes, without deactivating them.
    ~GameWindow_GameMode() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnRender() override;
    void OnSceneRender() override {}
    void OnPostRender() override;
    bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId) override;

    // Deactivates the current sub-mode and activates the new one, when the
    // index differs; an index outside the slots changes nothing.
    void SetSubMode(int index);
    int GetSubMode() const { return mCurrentSubMode; }
    // The mode in a slot; null for the empty one.
    CGameWinMessageMap* GetSubModeObject(int index) const;

private:
    CGameWinMessageMap* Current() const { return GetSubModeObject(mCurrentSubMode); }

    int mCurrentSubMode = eSubModePlay;
    CGameWinMessageMap* mpSubModes[eSubModeCount] = {};
};
