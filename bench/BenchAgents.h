#pragma once

#include <string>
#include <vector>

#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"

// A new agent of the scene over its own runtime set, as a scene record makes
// one, the set holding the float key `key` (0) that the benchmark's
// animations drive; the cache keeps both sets. Not set up yet.
inline Ptr<Agent> AddBenchAgent(ObjCacheMgr& cache, Scene& scene, const std::string& name, const char* key)
{
    auto* runtime = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    runtime->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
    runtime->SetKeyValue(Symbol(key), 0.0f, true);
    Handle<PropertySet> runtimeHandle(cache.AddObject<PropertySet>(String((name + " runtime").c_str()), runtime));
    Handle<PropertySet> props = Agent::CreateAgentProperties(String(name.c_str()));
    props->AddParent(runtimeHandle, false);
    Ptr<Agent> agent = Agent::Create(String(name.c_str()), Ptr<Scene>(&scene));
    agent->SetProps(props, runtimeHandle);
    return agent;
}

// Adds agents named `prefix` and their index until `agents` holds `count`,
// and sets them up; answers the index of the first one added.
inline int GrowBenchAgents(std::vector<Ptr<Agent>>& agents, int count, ObjCacheMgr& cache, Scene& scene,
                           const std::string& prefix, const char* key)
{
    const int first = int(agents.size());
    for (int a = first; a < count; ++a)
        agents.push_back(AddBenchAgent(cache, scene, prefix + std::to_string(a), key));
    Agent::SetupPendingAgents();
    PropertySet::UpdateAllPendingCallbacks();
    return first;
}
