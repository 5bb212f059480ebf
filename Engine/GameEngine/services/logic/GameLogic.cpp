/*
 * Keeps one process-wide handle to the game-logic property set and changes either the set it names
 * or what that set inherits. Until Initialize or SetAgent has filled the handle, SetLogicProps and
 * Clear find no set to work on. Shutdown drops the handle and leaves the set's contents alone.
 */
#include "services/logic/GameLogic.h"

#include "scene/agents/Agent.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"

namespace {

Handle<PropertySet>& TheHandle()
{
    static Handle<PropertySet> sLogicProps;
    return sLogicProps;
}

} // namespace

void GameLogic::Initialize()
{
    TheHandle() = SaveGame::GetRuntimeProperties(String(kRuntimeSetName));
    String defaultsName;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs()) {
        const Symbol key(kDefaultsPreference);
        if (!prefs->ExistKey(key, true))
            prefs->SetKeyValue<String>(key, String(), true);
        prefs->GetKeyValue<String>(key, defaultsName, 1);
    }
    SetLogicProps(defaultsName.empty() ? Handle<PropertySet>() : Handle<PropertySet>(defaultsName));
}

Handle<PropertySet>* GameLogic::GetLogicProps()
{
    return &TheHandle();
}

void GameLogic::SetLogicProps(const Handle<PropertySet>& defaults)
{
    PropertySet* set = TheHandle().GetObject();
    if (set && defaults.GetHandleObjectInfo() && set->IsMyParent(defaults, true))
        return;
    // Clear empties the set but leaves the handle as it is, so `set` is still the current object
    // when the new parent is added below.
    Clear();
    if (set && defaults.GetHandleObjectInfo() && defaults.GetObject())
        set->AddParent(defaults, false);
}

void GameLogic::Clear()
{
    if (PropertySet* set = TheHandle().GetObject()) {
        set->UnlinkFromParents();
        set->ClearKeys(true);
    }
}

void GameLogic::SetAgent(const Ptr<Agent>& agent)
{
    if (agent)
        TheHandle() = agent->GetAgentProps();
}

void GameLogic::SetChangedCallback(const String&) {}

void GameLogic::Shutdown()
{
    TheHandle().Clear();
}
