/*
 * Keeps a per-agent flag in step with the agent's "Selectable" property. An object joins one
 * shared list when constructed and leaves it when destroyed, so the list holds no dead entries.
 * Attaching skips an agent that already carries an object on its node.
 */
#include "render/aftereffects/AfterEffect.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"

namespace {

const Symbol kSelectable("Selectable");

} // namespace

AfterEffect::AfterEffect()
{
    GetList().Insert(GetList().GetHead(), this);
}

AfterEffect::~AfterEffect()
{
    GetList().Remove(this);
}

AfterEffect::ModuleList& AfterEffect::GetList()
{
    // Built on the first call, so the list exists before the first constructor links into it.
    static ModuleList sList;
    return sList;
}

void AfterEffect::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    if (!agent || !agent->GetNode() || agent->GetNode()->GetObjData<AfterEffect>(Symbol(), false))
        return;
    AgentModules::AttachModuleObject<AfterEffect>(agent, module);
}

void AfterEffect::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kSelectable, false, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eAfterEffect), props);
}

AfterEffect* AfterEffect::GetFor(Agent& agent)
{
    return agent.GetNode() ? agent.GetNode()->GetObjData<AfterEffect>(Symbol(), false) : nullptr;
}

void AfterEffect::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr) {
        // Registered before the callbacks run, or the property's current value would not reach the
        // flag.
        props->AddKeyCallback(kSelectable, this, &AfterEffect::SetSelectable);
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
}

MetaClassDescription* AfterEffect::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<AfterEffect>::kTable;
    return description;
}
