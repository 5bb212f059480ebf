#include "scene/modules/Trigger.h"

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "scene/modules/AgentModules.h"

void Trigger::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Trigger>(agent, module);
}

void Trigger::CreateModuleProps()
{
    PropertySet props;
    props.AddParent(Handle<PropertySet>(AgentModules::GetModuleFileName(AgentModules::eSelectable)), false);
    props.SetKeyValue(Symbol("Game Selectable"), false, true);
    props.SetKeyValue(Symbol("Selection Color"), Color(1.0f, 0.25f, 0.25f, 1.0f), true);
    props.SetKeyValue(Symbol("Extents Max"), Vector3(0.5f, 0.25f, 0.5f), true);
    props.SetKeyValue(Symbol("Extents Min"), Vector3(-0.5f, 0.0f, -0.5f), true);
    props.SetKeyValue(Symbol("Trigger Entered Callback"), String(), true);
    props.SetKeyValue(Symbol("Trigger Exited Callback"), String(), true);
    props.SetKeyValue(Symbol("Trigger Target Name"), String(), true);
    props.SetKeyValue(Symbol("Trigger Enabled"), true, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eTrigger), props);
}

MetaClassDescription* Trigger::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Trigger>::kTable;
    return description;
}

// No trigger holds an agent yet.
void Trigger::ClearAllInsideLists() {}

void Trigger::RemoveAgentFromAll(const Ptr<Agent>&) {}
