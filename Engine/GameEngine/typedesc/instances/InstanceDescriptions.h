#pragma once

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/agents/Agent.h"

// The reflected instances whose element types no resource of this library
// owns: containers of engine values and pointers, the skeleton instance's
// bone array, the light pointer of light sets and the global agent set.

// The agents by name: inserting a second agent of a name links nothing and
// answers the agent already there (Agent::Create). Only the engine's one set
// exists, so the description makes none.
template <>
struct MetaTypeName<Agent::AgentSet> {
    static const char* Get() { return "IntrusiveSet<Agent>"; }
};
template <>
struct MetaClassDescriber<Agent::AgentSet> {
    static void Describe(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycleOwned<Agent::AgentSet>::kTable;
    }
};
