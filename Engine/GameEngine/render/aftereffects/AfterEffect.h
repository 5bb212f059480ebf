#pragma once

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class MetaClassDescription;

// The agent module "after effect": whether the agent is selectable, which
// the selection-dimming overlay draws around. Hangs on the agent's root node
// under the empty name. Main thread only.
class AfterEffect : public ListNode<AfterEffect, 0>, public KeyCallbackTarget {
public:
    using ModuleList = LinkedList<AfterEffect, 0>;

    // Linked at the head of the module list.
    AfterEffect();
    ~AfterEffect();
    AfterEffect(const AfterEffect&) = delete;
    AfterEffect& operator=(const AfterEffect&) = delete;

    // Gives the agent a module object when its properties inherit
    // "module_after_effect.prop" and it has none yet.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_after_effect.prop" with "Selectable" false.
    static void CreateModuleProps();
    // The agent's module object; null without one.
    static AfterEffect* GetFor(Agent& agent);

    // Binds "Selectable" and applies its value.
    void SetAgent(const Ptr<Agent>& agent);
    const Ptr<Agent>& GetAgent() const { return mpAgent; }
    void SetSelectable(bool selectable) { mSelectable = selectable; }
    bool IsSelectable() const { return mSelectable; }

    static ModuleList& GetList();

    static const char* GetMetaTypeName() { return "AfterEffect"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;
    bool mSelectable = false;
};
