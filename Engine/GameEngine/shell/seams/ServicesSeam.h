#pragma once

#include "shell/seams/Seam.h"

// Game services: HTTP, game logic, saves and Steam.
class ServicesSeam : public Seam<ServicesSeam> {
public:
    virtual void HttpFetchGlobalInit() {}
    virtual void HttpFetchGlobalShutdown() {}
    virtual void SetEngineActiveFlag(bool /*active*/) {}
    virtual void GameLogicInitialize() {}
    virtual void GameLogicShutdown() {}
    // Carries out a pending restore of a saved game, if one is pending.
    virtual void SaveGameRestoreFromSave() {}
    virtual void SaveGameClearAllRuntimeProperties() {}
    virtual void SteamUpdate() {}
};
