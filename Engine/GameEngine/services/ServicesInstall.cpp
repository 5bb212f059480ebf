// The game services' part of the composition root (Install/EngineInstall.h):
// the saved games behind the shell's ServicesSeam (the restore of each frame,
// the agent records applied after each set-up pass, the runtime property
// sets and their release at shutdown) and the `SaveGame` descriptions.
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "services/saves/SaveGame.h"
#include "shell/seams/ServicesSeam.h"

namespace {

class Services : public ServicesSeam {
public:
    void SaveGameRestoreFromSave() override { SaveGame::RestoreFromSave(); }
    void SaveGameClearAllRuntimeProperties() override { SaveGame::ClearAllRuntimeProperties(); }
    void SaveGameApplyPendingAgentInfo() override { SaveGame::ApplyPendingAgentInfo(); }
    Handle<PropertySet> SaveGameGetRuntimeProperties(const String& name) override
    {
        return SaveGame::GetRuntimeProperties(name);
    }
};

LibraryInstall sInstalled;

} // namespace

void RegisterServicesTypes()
{
    GetMetaClassDescription<SaveGame::AgentInfo>();
    GetMetaClassDescription<DCArray<SaveGame::AgentInfo>>();
    GetMetaClassDescription<Set<String>>();
    GetMetaClassDescription<SaveGame>();
}

void InstallServices()
{
    static Services sServices;
    sInstalled.Install(sServices);
}

void UninstallServices()
{
    sInstalled.Uninstall();
}
