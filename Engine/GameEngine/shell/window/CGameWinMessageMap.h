#pragma once

#include <cstdint>

#include "shell/window/WindowMessage.h"

// A window mode: what the game window's messages mean and what the window
// draws over each frame. The game window owns one root mode and offers it
// every message its frame does not handle itself. Main thread only.
class CGameWinMessageMap {
public:
    // Messages of the main message map; the modes handle no other map.
    static constexpr int kMainMessageMap = 0;

    CGameWinMessageMap() = default;
    virtual ~CGameWinMessageMap() = default;
    CGameWinMessageMap(const CGameWinMessageMap&) = delete;
    CGameWinMessageMap& operator=(const CGameWinMessageMap&) = delete;

    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    // The overlay of the frame, drawn inside the full viewport.
    virtual void OnRender() = 0;
    // After the scene render lists are built.
    virtual void OnSceneRender() {}
    // After the present.
    virtual void OnPostRender() {}
    // True when the message was handled; `result` is then its result.
    virtual bool ProcessWindowMessage(const WindowMessage& message, intptr_t& result, int messageMapId) = 0;
};
