/*
 * Builds a scene's agent records, turns them into live agents and keeps their order. AddAgentInfo
 * finds or makes a record with its start values and parents; CreateAgentFromInfo then creates the
 * agent, chains its property sets and places its node. CreateAgent runs both and then the pending
 * set-up callbacks, after which the record may no longer exist. The Insert and Move methods change
 * only the ordered list, never the name set.
 */
#include "core/console/ConsoleBase.h"
#include "meta/MathTypeDescriptions.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/AgentKeys.h"
#include "scene/Scene.h"
#include "shell/seams/ServicesSeam.h"

namespace {

String AgentSetName(const String& agentName, const String& sceneName, const char* suffix)
{
    // Agent Door in scene Hall with the runtime suffix gives "Door:Hall" Runtime Properties, the
    // quotes being part of the name.
    return String("\"") + agentName + ":" + sceneName + "\"" + suffix;
}

void WriteStartValues(PropertySet& props, const Vector3& position, const Quaternion& rotation, bool transient)
{
    props.SetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, true);
    props.SetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, rotation, true);
    props.SetKeyValue<bool>(AgentKeys::kSceneTransient, transient, true);
}

} // namespace

String Scene::GetAgentScenePropsName(const String& agentName) const
{
    return AgentSetName(agentName, mName, " Scene Properties");
}

// CreateAgentFromInfo asks the save-game service for the runtime set by this name, so another
// spelling would ask for another set.
String Scene::GetAgentRuntimePropsName(const String& agentName) const
{
    return AgentSetName(agentName, mName, " Runtime Properties");
}

String Scene::GetAgentTransientPropsName(const String& agentName) const
{
    return AgentSetName(agentName, mName, " transient Properties");
}

// The scene's own agent is the one whose record bears the scene's name; empty when there is no
// such record or its agent has not been created.
Ptr<Agent> Scene::GetSceneAgent() const
{
    const AgentInfo* record = FindAgentInfo(Symbol(mName));
    return record ? record->mpAgent : Ptr<Agent>();
}

Handle<PropertySet> Scene::GetAgentSceneProps(const String& name) const
{
    // The set's own run-time record, so every caller holds the same one.
    AgentInfo* record = FindAgentInfo(Symbol(name));
    return record ? record->mAgentSceneProps.GetHandle() : Handle<PropertySet>();
}

// The handle can be empty for a record whose agent has never been created, as CreateAgentFromInfo
// is what fetches the set.
Handle<PropertySet> Scene::GetAgentRuntimeProps(const String& name) const
{
    const AgentInfo* record = FindAgentInfo(Symbol(name));
    return record ? record->mhAgentRuntimeProps : Handle<PropertySet>();
}

// Records without a live agent are listed too.
void Scene::GetAgentNames(Set<String>& names) const
{
    for (AgentInfo* record = mAgentList.GetHead(); record; record = AgentInfoList::Next(record))
        names.insert(record->mAgentName);
}

void Scene::InitAgentSceneDefaults(AgentInfo* record)
{
    PropertySet& props = record->mAgentSceneProps;
    WriteStartValues(props, Vector3(0.0f, 0.0f, 0.0f), Quaternion::Identity, false);
    props.SetKeyValue<bool>(AgentKeys::kSceneStartVisibility, true, true);
    props.SetKeyValue<bool>(AgentKeys::kSceneAttached, false, true);
    props.SetKeyValue<String>(AgentKeys::kSceneAttachAgent, String(), true);
    props.SetKeyValue<Symbol>(AgentKeys::kSceneAttachNode, Symbol(), true);
}

void Scene::SetAgentSceneParents(AgentInfo* record, const Handle<PropertySet>& parentProps)
{
    PropertySet& props = record->mAgentSceneProps;
    // The new parent replaces the old ones; a handle without an object therefore leaves the set
    // with no parents at all.
    props.UnlinkFromParents();
    PropertySet* parent = parentProps.GetObject();
    if (!parent)
        return;
    if (!parent->mPropertyFlags.Test(kInheritParentsOnly)) {
        props.AddParent(parentProps, false);
        return;
    }
    // A set flagged this way stands for its parents and is not linked itself: if P is flagged and
    // reports parents A and B, the record inherits from A and B, not from P.
    Set<Handle<PropertySet>> inherited;
    parent->GetParents(inherited, false);
    for (const Handle<PropertySet>& handle : inherited)
        props.AddParent(handle, false);
}

// Finds or makes the record for a name; null only when the heap refuses a new one. No agent is
// created here.
Scene::AgentInfo* Scene::AddAgentInfo(const String& name, const Handle<PropertySet>& parentProps,
                                      const Vector3& position, const Quaternion& rotation, bool transient)
{
    const Symbol symbol(name);
    if (AgentInfo* existing = FindAgentInfo(symbol)) {
        // A transient request takes over the existing record with its own start values and
        // parents; any other request leaves the record as it was.
        if (transient) {
            WriteStartValues(existing->mAgentSceneProps, position, rotation, true);
            SetAgentSceneParents(existing, parentProps);
        }
        return existing;
    }
    AgentInfo* record = AgentInfo::Create();
    if (!record)
        return nullptr;
    // The defaults go in first, because WriteStartValues below overwrites their position, rotation
    // and transient flag; the other way round the caller's values would be reset.
    InitAgentSceneDefaults(record);
    record->mAgentName = name;
    record->mAgentNameSymbol = symbol;
    WriteStartValues(record->mAgentSceneProps, position, rotation, transient);
    SetAgentSceneParents(record, parentProps);
    mAgentList.PushBack(record);
    // The name symbol must be set by now, as the set is searched by it. FindAgentInfo has already
    // ruled out a duplicate, so the insertion is not refused.
    mAgentInfoSet.insert_unique(*record);
    return record;
}

void Scene::CreateAgentFromInfo(AgentInfo* record)
{
    // A second agent would orphan the first: nothing would ever destroy it.
    if (!record || record->mpAgent)
        return;
    record->mpAgent = Agent::Create(record->mAgentName, Ptr<Scene>(this));
    Agent* agent = record->mpAgent.get();
    if (!agent)
        return;
    PropertySet& sceneProps = record->mAgentSceneProps;
    sceneProps.mPropertyFlags.Set(kRecordSceneSet, true);

    Handle<PropertySet> agentProps = Agent::CreateAgentProperties(record->mAgentName);
    Handle<PropertySet> transientProps = agent->GetTransientProps();
    // First link of a chain that runs from child to parent: the agent's set, the transient set,
    // the runtime set, the record's scene set. A lookup that searches parents can thus fall back
    // to the scene's start values.
    if (PropertySet* props = agentProps.GetObject())
        props->AddParent(transientProps, false);
    if (HandleObjectInfo* transientRecord = transientProps.GetHandleObjectInfo())
        transientRecord->SetName(GetAgentTransientPropsName(record->mAgentName));

    // A runtime set already loaded (kept from an earlier initialization, or
    // restored from a saved game) keeps its values.
    if (!record->mhAgentRuntimeProps.IsLoaded() || !record->mhAgentRuntimeProps.GetObject())
        record->mhAgentRuntimeProps =
            ServicesSeam::Get().SaveGameGetRuntimeProperties(GetAgentRuntimePropsName(record->mAgentName));
    PropertySet* runtime = record->mhAgentRuntimeProps.GetObject();
    if (runtime) {
        // A kept or restored set may still have parents; dropping them first leaves the scene set,
        // added below, as the one it inherits from.
        runtime->UnlinkFromParents();
        agent->mAgentTransientProps.AddParent(record->mhAgentRuntimeProps, false);
        runtime->AddParent(sceneProps.GetHandle(), false);
    }

    if (record->mhReferenceScene.GetObject()) {
        ApplyReferenceChain(record);
        agent->mbReferenced = true;
    }

    // The flag goes on the runtime set alone, for the same two cases in which ReleaseRuntimeProps
    // gives the set up.
    if (runtime && (record->IsTransient() || IsExcludedFromSaveGames()))
        runtime->mPropertyFlags.Set(kNotSaved, true);
    // The agent gets its sets only after they have been linked, so it can look up inherited values
    // from the start.
    agent->SetProps(agentProps, record->mhAgentRuntimeProps);

    Vector3 position(0.0f, 0.0f, 0.0f);
    Quaternion rotation = Quaternion::Identity;
    if (runtime) {
        // Read through the runtime set with parents searched, which reaches the values
        // AddAgentInfo wrote into the scene set. Without a runtime set the node is put at the
        // origin, unrotated.
        runtime->GetKeyValue<Vector3>(AgentKeys::kSceneStartPosition, position, 1);
        runtime->GetKeyValue<Quaternion>(AgentKeys::kSceneStartQuaterion, rotation, 1);
    }
    if (Node* node = agent->GetNode()) {
        node->SetLocalPosition(position);
        node->SetLocalRotation(rotation);
    }
}

// Returns the agent already living under the name if there is one. A transient call then still
// rewrites that record's start values, but the node is not moved here. Empty when no record or
// agent could be made, or when a set-up callback destroyed the agent.
Ptr<Agent> Scene::CreateAgent(const String& name, const Handle<PropertySet>& parentProps, const Vector3& position,
                              const Quaternion& rotation, bool transient)
{
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->UpdateLoadProgress();
    AgentInfo* record = AddAgentInfo(name, parentProps, position, rotation, transient);
    if (!record)
        return Ptr<Agent>();
    if (record->mpAgent) {
        ConsolePrintf(0, nullptr, "An agent named \"%s\" already exists!\n", name.c_str());
    } else {
        CreateAgentFromInfo(record);
        // Only a warning: the agent has been created all the same.
        if (!mbActive)
            ConsolePrintf(0, nullptr,
                          "WARNING! Agent '%s' was created in Scene '%s', but the scene has not been initialized.  "
                          "Please try not to create agents in uninitialized scenes\n",
                          name.c_str(), mName.c_str());
    }
    // Set-up callbacks run scripts, which may destroy the agent or even shut
    // this scene down (deleting the record): only a weak pointer survives that.
    const WeakPointer<Agent> agent(record->mpAgent.get());
    Agent::SetupPendingAgents();
    return Ptr<Agent>(agent.get());
}

// Moves one record directly before another: with A, B, C, D, inserting D before B gives A, D, B,
// C. An unknown name on either side changes nothing.
void Scene::InsertAgent(const String& name, const String& before)
{
    AgentInfo* moving = FindAgentInfo(Symbol(name));
    if (!moving)
        return;
    AgentInfo* position = mAgentList.GetHead();
    while (position && position->mAgentName != before)
        position = AgentInfoList::Next(position);
    // Moving a record before itself leaves the order as it is.
    if (!position || position == moving)
        return;
    // The list link is part of the record, so it has to leave its old place before it can take a
    // new one.
    mAgentList.Remove(moving);
    mAgentList.Insert(position, moving);
}

void Scene::MoveAgentToFront(const Ptr<Agent>& agent)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    if (!record)
        return;
    mAgentList.Remove(record);
    // The head is read after the removal; before it, the head could have been this very record.
    mAgentList.Insert(mAgentList.GetHead(), record);
}

void Scene::MoveAgentToBack(const Ptr<Agent>& agent)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    if (!record)
        return;
    mAgentList.Remove(record);
    mAgentList.PushBack(record);
}

// Swaps the record with the one before it: moving C up in A, B, C gives A, C, B. The first record
// stays where it is.
void Scene::MoveAgentUp(const Ptr<Agent>& agent)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    AgentInfo* previous = record ? AgentInfoList::Prev(record) : nullptr;
    if (!previous)
        return;
    mAgentList.Remove(record);
    mAgentList.Insert(previous, record);
}

void Scene::MoveAgentDown(const Ptr<Agent>& agent)
{
    AgentInfo* record = agent ? FindAgentInfo(agent->mNameSymbol) : nullptr;
    AgentInfo* next = record ? AgentInfoList::Next(record) : nullptr;
    if (!next)
        return;
    // Insert puts a record before another, so moving down is done by lifting the next one over
    // this one: for A in A, B, C, B is taken out and put before A, giving B, A, C.
    mAgentList.Remove(next);
    mAgentList.Insert(record, next);
}
