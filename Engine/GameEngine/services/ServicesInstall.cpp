// The game services' part of the composition root (Install/EngineInstall.h):
// HTTP's process-wide start-up and shutdown, Steam (absent on this platform),
// the saved games behind the shell's ServicesSeam (the restore of each frame,
// the agent records applied after each set-up pass, the runtime property
// sets and their release at shutdown), the game-logic property set (its
// start-up and shutdown, and the set the dialogs' rules work on), the
// dialogs' rule tests and actions, content synchronisation behind the
// shell's ContentSyncSeam, and the descriptions of `SaveGame` and of
// the rule sets ("rules") with their handles.
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/seams/LibraryInstall.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpRequest.h"
#include "services/logic/GameLogic.h"
#include "services/rules/Rules.h"
#include "services/saves/SaveGame.h"
#include "services/steam/SteamAchieve.h"
#include "services/syncfs/SyncFsManager.h"
#include "shell/seams/ContentSyncSeam.h"
#include "shell/seams/ServicesSeam.h"

namespace {

class Services : public ServicesSeam {
public:
    void HttpFetchGlobalInit() override { HttpFetch::GlobalInit(); }
    void HttpFetchGlobalShutdown() override { HttpFetch::GlobalShutdown(); }
    void HttpCancelRequests(bool restarting) override
    {
        HttpRequestRunner::Shutdown(restarting ? "the engine restarts" : "the game is quitting");
    }
    void GameLogicInitialize() override { GameLogic::Initialize(); }
    void GameLogicShutdown() override { GameLogic::Shutdown(); }
    void SaveGameRestoreFromSave() override { SaveGame::RestoreFromSave(); }
    void SaveGameClearAllRuntimeProperties() override { SaveGame::ClearAllRuntimeProperties(); }
    void SaveGameApplyPendingAgentInfo() override { SaveGame::ApplyPendingAgentInfo(); }
    Handle<PropertySet> SaveGameGetRuntimeProperties(const String& name) override
    {
        return SaveGame::GetRuntimeProperties(name);
    }
    void SteamUpdate() override { SteamAchieve::Update(); }
    void SteamAchieveSetAchievement(const String& name) override { SteamAchieve::SetAchievement(name); }
    void SteamAchieveSetStatInt(const String& name, int value) override { SteamAchieve::SetStatInt(name, value); }
    void SteamAchieveSetStatFloat(const String& name, float value) override { SteamAchieve::SetStatFloat(name, value); }
    bool SteamAchieveGetStatInt(const String& name, int& out) override
    {
        int32_t value = 0;
        if (!SteamAchieve::GetStatInt(name, value))
            return false;
        out = value;
        return true;
    }
    bool SteamAchieveGetStatFloat(const String& name, float& out) override
    {
        return SteamAchieve::GetStatFloat(name, out);
    }
    void SteamAchieveResetAllStats(bool achievementsToo) override { SteamAchieve::ResetAllStats(achievementsToo); }
    void SteamAchieveSetRichPresence(const String& key, const String& value) override
    {
        SteamAchieve::SetRichPresence(key, value);
    }
    void SteamActivateOverlay(const String& page) override { SteamAchieve::ActivateOverlay(page); }
    void SteamCreateStartup() override { SteamAchieve::Create(); }
    void SteamAchieveShutdown() override { SteamAchieve::Shutdown(); }
};

// The rules of both dialog systems work on the game-logic set.
class DlgServices : public DlgServicesSeam {
public:
    Handle<PropertySet> GameLogicGetLogicProps() override { return *GameLogic::GetLogicProps(); }
    bool RuleTestConditions(Rule& rule) override { return rule.TestConditions(); }
    void RulePerformActions(Rule& rule) override { rule.PerformActions(); }
    void RulePerformElseActions(Rule& rule) override { rule.PerformElseActions(); }
};

class ContentSync : public ContentSyncSeam {
public:
    void Initialize() override { SyncFs::Initialize(); }
    void Update() override { SyncFs::GetManager().Update(); }
    void Clear() override { SyncFs::GetManager().Clear(); }
    bool Exists(const String& name) override { return SyncFs::GetManager().Exists(name); }
};

LibraryInstall sInstalled;

} // namespace

void RegisterServicesTypes()
{
    GetMetaClassDescription<SaveGame::AgentInfo>();
    GetMetaClassDescription<DCArray<SaveGame::AgentInfo>>();
    GetMetaClassDescription<Set<String>>();
    GetMetaClassDescription<SaveGame>();
    static constexpr AnimatedValueTypeRow kValueRows[] = {HandleMixerRow<Rule>(), HandleMixerRow<Rules>(),
                                                          HandleMixerRow<SaveGame>()};
    RegisterAnimatedValueRows(kValueRows);
    GetMetaClassDescription<DCArray<Handle<Rules>>>();
}

void InstallServices()
{
    static Services sServices;
    static DlgServices sDlgServices;
    static ContentSync sContentSync;
    sInstalled.Install(sServices, sDlgServices, sContentSync);
}

void UninstallServices()
{
    sInstalled.Uninstall();
}
