#include "scene/Scene.h"

// Records as far as scenes need them so far: a record has its name and its
// place in the list and the set; start values, parents and the property-set
// chain of its agent come with the agent records.

Scene::AgentInfo* Scene::AddAgentInfo(const String& name, const Handle<PropertySet>&, const Vector3&, const Quaternion&,
                                      bool)
{
    const Symbol symbol(name);
    if (AgentInfo* existing = FindAgentInfo(symbol))
        return existing;
    AgentInfo* record = AgentInfo::Create();
    if (!record)
        return nullptr;
    record->mAgentName = name;
    record->mAgentNameSymbol = symbol;
    mAgentList.PushBack(record);
    mAgentInfoSet.insert_unique(*record);
    return record;
}

void Scene::CreateAgentFromInfo(AgentInfo* record)
{
    record->mpAgent = Agent::Create(record->mAgentName, Ptr<Scene>(this));
}

// No scene can reference another yet, so no record is borrowed.
void Scene::CreateReferencedAgents() {}

void Scene::UnlinkAllReferenceParents() {}
