#pragma once

#include "resource/Handle.h"
#include "shell/seams/Seam.h"

class Agent;
class MetaClassDescription;
class PropertySet;

// What script objects need of agents, which live in the scene library above
// the runtime. The scene library installs the real one; the stand-in knows no
// agent type, so no twin is ever an agent.
class ScriptAgentSeam : public Seam<ScriptAgentSeam> {
public:
    // The description of `Agent`; null while no agent type exists.
    virtual MetaClassDescription* GetAgentDescription() { return nullptr; }
    // `Agent::GetAgentProps`: the handle of the agent's property set, empty
    // when it has none.
    virtual Handle<PropertySet> AgentGetAgentProps(Agent*) { return {}; }
    // The agent's `mName`.
    virtual String AgentGetName(Agent*) { return String(); }
};
