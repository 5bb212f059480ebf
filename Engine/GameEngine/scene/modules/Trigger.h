#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;

// Trigger volumes: agents whose boxes report the selectable agents that
// enter and leave them. What scenes and agents need of them so far: the
// module object with its agent and its schema; the volumes, their tests and
// their callbacks are not here yet.
class Trigger {
public:
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_trigger.prop", whose parent is "module_selectable.prop".
    static void CreateModuleProps();
    void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }

    // Every trigger forgets the agents it holds inside, with no exit calls
    // (all scenes are being removed).
    static void ClearAllInsideLists();
    // The agent leaves every trigger's inside list, with no exit call (it is
    // being destroyed).
    static void RemoveAgentFromAll(const Ptr<Agent>& agent);

    static const char* GetMetaTypeName() { return "Trigger"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
};
