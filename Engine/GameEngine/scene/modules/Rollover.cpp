#include "scene/modules/Rollover.h"

#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "scene/modules/AgentModules.h"

void Rollover::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Rollover>(agent, module);
}

// "Rollover Mesh" (a mesh handle) waits for the mesh type.
void Rollover::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol("Rollover Cursor Props"), Handle<PropertySet>(), true);
    props.SetKeyValue(Symbol("Rollover Text"), String(), true);
    props.SetKeyValue(Symbol("Rollover Text Color"), Color(0.0f, 0.0f, 0.0f, 1.0f), true);
    props.SetKeyValue(Symbol("Rollover Text Background Color"), Color(0.0f, 0.0f, 0.0f, 1.0f), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eRollover), props);
}

MetaClassDescription* Rollover::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Rollover>::kTable;
    return description;
}
