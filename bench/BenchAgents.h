#pragma once

#include <string>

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
