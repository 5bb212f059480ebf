/*
 * Holds one static object per exit kind and runs requested exits when polled. Get finds the object
 * for a kind, Update decides whether its action runs, and PollHardwareExits steps reset and then
 * power.
 */
#include "shell/HardwareExit.h"

#include "shell/platform/Platform.h"

namespace {

// Built at program start; they keep their state across restarts.
GameEngine::HardwareExitReset sResetExit;
GameEngine::HardwareExitPower sPowerExit;
GameEngine::HardwareExitChannel sChannelExit;
GameEngine::HardwareExitDataScreen sDataScreenExit;
GameEngine::HardwareExitManual sManualExit;

// Indexed by Kind, so the order must match that enum.
GameEngine::HardwareExit* const sExits[GameEngine::HardwareExit::eKindCount] = {
    &sResetExit, &sPowerExit, &sChannelExit, &sDataScreenExit, &sManualExit,
};

} // namespace

GameEngine::HardwareExit* GameEngine::HardwareExit::Get(Kind kind)
{
    return kind >= 0 && kind < eKindCount ? sExits[kind] : nullptr;
}

bool GameEngine::HardwareExit::Update(bool force)
{
    if (mbRunning || !IsRequested())
        return false;
    if (!force && !IsAllowed())
        return false;
    mbRunning = true;
    // SetPending always agrees, so the action runs.
    if (IsPending() || SetPending()) {
        mbRunning = false;
        OnExit();
        return true;
    }
    return false;
}

void GameEngine::HardwareExitReset::OnExit()
{
    // Cleared even without a platform, so one request is not acted on again at the next poll.
    mbRequested = false;
    if (Platform* platform = Platform::GetInstance())
        platform->RequestRestart();
}

void GameEngine::PollHardwareExits(bool force)
{
    // Power gets its turn only when reset did not run.
    if (!HardwareExit::Get(HardwareExit::eReset)->Update(force))
        HardwareExit::Get(HardwareExit::ePower)->Update(force);
}
