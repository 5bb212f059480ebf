#pragma once

#include "shell/GameEngine.h"

// A request to leave the game for a reason outside its control. Each kind has
// one process-wide object; a requested exit runs its action on the next poll
// while it is allowed, that is while its enable count is at least 1 (scripts
// and saving lower the counts for a while; calls nest). Only the reset exit
// has an action here: it asks the platform for a restart. Main thread only.
class GameEngine::HardwareExit {
public:
    enum Kind : int { eReset, ePower, eChannel, eDataScreen, eManual, eKindCount };

    HardwareExit() = default;
    HardwareExit(const HardwareExit&) = delete;
    HardwareExit& operator=(const HardwareExit&) = delete;
    virtual ~HardwareExit() = default;

    virtual void Request() { mbRequested = true; }
    virtual bool IsRequested() { return mbRequested; }
    virtual void OnExit() = 0;
    virtual bool IsPending() { return mbPending; }
    virtual bool SetPending()
    {
        mbPending = true;
        return true;
    }
    virtual bool IsAllowed() { return IsEnabled(); }
    // true raises the enable count, false lowers it.
    virtual void Enable(bool enable) { mEnableCount += enable ? 1 : -1; }
    virtual bool IsEnabled() { return mEnableCount >= 1; }
    // One step: a requested exit that is allowed (or forced) runs its action;
    // true when it ran.
    virtual bool Update(bool force);
    virtual bool CanExit() { return IsRequested() && IsAllowed(); }

    // The reset exit.
    static HardwareExit* GetInstance() { return Get(eReset); }
    static HardwareExit* Get(Kind kind);

    int mEnableCount = 1;
    bool mbPending = false;
    bool mbRequested = false;
    bool mbRunning = false;
};

// Clears its request, then asks the platform for a restart.
class GameEngine::HardwareExitReset : public GameEngine::HardwareExit {
public:
    void Request() override { mbRequested = true; }
    void OnExit() override;
};

// The other kinds have no action on this platform, and nothing requests them.
class GameEngine::HardwareExitPower : public GameEngine::HardwareExit {
public:
    void OnExit() override {}
};

class GameEngine::HardwareExitChannel : public GameEngine::HardwareExit {
public:
    void OnExit() override {}
};

class GameEngine::HardwareExitDataScreen : public GameEngine::HardwareExit {
public:
    void OnExit() override {}
};

class GameEngine::HardwareExitManual : public GameEngine::HardwareExit {
public:
    void OnExit() override {}
};
