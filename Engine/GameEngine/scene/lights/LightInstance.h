#pragma once

#include "containers/Set.h"
#include "core/list/ListNode.h"
#include "core/text/Symbol.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "scene/NodeListener.h"

class Agent;

// A light of a scene (the module object of a light agent). What scenes and
// agents need of it so far: its agent, its links in the scene's light list,
// the names of the groups it belongs to and its schema; the light's keys,
// transform and shadow cameras are not here yet. Main thread only.
class LightInstance : public NodeListener, public ListNode<LightInstance, 0> {
public:
    LightInstance() = default;
    LightInstance(const LightInstance&) = delete;
    LightInstance& operator=(const LightInstance&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_light.prop".
    static void CreateModuleProps();
    void SetAgent(const Ptr<Agent>& agent) { mpAgent = agent; }
    Ptr<Agent> GetAgent() const { return mpAgent; }

    static const char* GetMetaTypeName() { return "LightInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    // Symbols of the names of the groups the light belongs to.
    Set<Symbol> mGroups;
};
