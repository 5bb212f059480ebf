#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// Game services: HTTP, game logic, saves and Steam.
class ServicesSeam : public Seam<ServicesSeam> {
public:
    virtual void HttpFetchGlobalInit() {}
    virtual void HttpFetchGlobalShutdown() {}
    // Start of the shutdown: every script request not answered yet is
    // cancelled (one line each) and the HTTP workers end, before the script
    // runtime they answer to goes.
    virtual void HttpCancelRequests(bool /*restarting*/) {}
    virtual void SetEngineActiveFlag(bool /*active*/) {}
    virtual void GameLogicInitialize() {}
    virtual void GameLogicShutdown() {}
    // Carries out a pending restore of a saved game, if one is pending.
    virtual void SaveGameRestoreFromSave() {}
    virtual void SaveGameClearAllRuntimeProperties() {}
    // Applies the saved agent entries waiting for agents that now exist
    // (the end of each pending agent set-up pass).
    virtual void SaveGameApplyPendingAgentInfo() {}
    // The run-time property set of that name (an agent's runtime set): the
    // one in the cache when it is loaded, else a new empty run-time set
    // entered in the cache under the name and kept from purging. Empty only
    // when no set can be made. The stand-in is this rule alone.
    virtual Handle<PropertySet> SaveGameGetRuntimeProperties(const String& name);
    virtual void SteamUpdate() {}

    // Steam for the platform (`SteamAchieve`). Each does nothing, or answers
    // false, while Steam is not running; the stand-in is Steam never running.
    virtual void SteamAchieveSetAchievement(const String& /*name*/) {}
    virtual void SteamAchieveSetStatInt(const String& /*name*/, int /*value*/) {}
    virtual void SteamAchieveSetStatFloat(const String& /*name*/, float /*value*/) {}
    virtual bool SteamAchieveGetStatInt(const String& /*name*/, int& /*out*/) { return false; }
    virtual bool SteamAchieveGetStatFloat(const String& /*name*/, float& /*out*/) { return false; }
    virtual void SteamAchieveResetAllStats(bool /*achievementsToo*/) {}
    // The key is cut to 64 characters, the value to 256.
    virtual void SteamAchieveSetRichPresence(const String& /*key*/, const String& /*value*/) {}
    // Opens the overlay page "achievements" when Steam runs.
    virtual void SteamActivateOverlay(const String& /*page*/) {}
    // Creates the start-up object that lets SteamUpdate load and start Steam
    // on the next frame, unless one exists.
    virtual void SteamCreateStartup() {}
    // Deletes the achievement object, shuts the Steam interface down and unloads it.
    virtual void SteamAchieveShutdown() {}
};
