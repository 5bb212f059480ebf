#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;

// The selectable module: the agent's pick box. What agents need of it so
// far: the module object with its agent and its schema; the box, the key
// callbacks, the global list and picking are not here yet.
class Selectable {
public:
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_selectable.prop".
    static void CreateModuleProps();
    void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }

    static const char* GetMetaTypeName() { return "Selectable"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
};
