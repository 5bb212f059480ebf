#pragma once

#include <cstdint>

#include "core/seams/Swappable.h"

class SteamCallbackBase;

// The calls the engine makes of the store platform's API. Its own bodies are
// the production layer of this platform, where no store client exists: Load
// loads nothing and fails, so the engine never initializes it and every
// other call answers false or does nothing. Tests swap in a scripted fake
// (testing/FakeSteamApi.h). Main thread only.
class SteamApi : public Swappable<SteamApi> {
public:
    // The library is loaded (nothing is, here).
    virtual bool Load() { return false; }
    virtual void Unload() {}
    virtual bool Init() { return false; }
    virtual void Shutdown() {}
    // Delivers pending callbacks to the registered objects.
    virtual void RunCallbacks() {}
    virtual void RegisterCallback(SteamCallbackBase* /*callback*/, int32_t /*id*/) {}
    virtual void UnregisterCallback(SteamCallbackBase* /*callback*/) {}

    virtual uint32_t GetAppID() { return 0; }
    virtual bool HasUser() { return false; }
    virtual bool BLoggedOn() { return false; }
    virtual bool HasUserStats() { return false; }

    virtual bool RequestCurrentStats() { return false; }
    virtual bool GetAchievement(const char* /*name*/, bool* /*achieved*/) { return false; }
    virtual bool SetAchievement(const char* /*name*/) { return false; }
    virtual bool SetStat(const char* /*name*/, int32_t /*value*/) { return false; }
    virtual bool SetStat(const char* /*name*/, float /*value*/) { return false; }
    virtual bool GetStat(const char* /*name*/, int32_t* /*value*/) { return false; }
    virtual bool GetStat(const char* /*name*/, float* /*value*/) { return false; }
    virtual bool ResetAllStats(bool /*achievementsToo*/) { return false; }
    virtual bool StoreStats() { return false; }
    virtual bool SetRichPresence(const char* /*key*/, const char* /*value*/) { return false; }
    virtual void ActivateGameOverlay(const char* /*page*/) {}
};
