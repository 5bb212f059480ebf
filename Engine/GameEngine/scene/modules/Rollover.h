#pragma once

#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;

// The rollover module: agents the cursor changes over. What agents need of
// it so far: the module object with its agent and its schema; the cursor
// property set and its lock are not here yet.
class Rollover {
public:
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_rollover.prop".
    static void CreateModuleProps();
    void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }

    static const char* GetMetaTypeName() { return "Rollover"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
};
