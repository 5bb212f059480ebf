#include "scene/modules/Selectable.h"

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "scene/modules/AgentModules.h"

void Selectable::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Selectable>(agent, module);
}

void Selectable::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(Symbol("Extents Min"), Vector3(-0.5f, -0.5f, -0.5f), true);
    props.SetKeyValue(Symbol("Extents Max"), Vector3(0.5f, 0.5f, 0.5f), true);
    props.SetKeyValue(Symbol("Selection Color"), Color(1.0f, 1.0f, 0.0f, 1.0f), true);
    props.SetKeyValue(Symbol("Game Selectable"), true, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eSelectable), props);
}

MetaClassDescription* Selectable::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Selectable>::kTable;
    return description;
}
