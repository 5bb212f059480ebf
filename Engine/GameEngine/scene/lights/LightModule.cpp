/*
 * Gives agents their light through the module registry and writes the light module's default
 * property file. The two halves meet in that file: an agent whose property set has it as a parent
 * gets a LightInstance from AttachToAgent, and CreateModuleProps fills it with the light's keys
 * and defaults.
 */
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "scene/lights/LightInstance.h"
#include "scene/modules/AgentModules.h"

void LightInstance::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // No make function is passed, so the light comes from New on its class description; nothing is
    // attached when HasModule says no or the agent has no node.
    AgentModules::AttachModuleObject<LightInstance>(agent, module);
}

// "Light Type" and "Light Spot Texture" wait for the light-type and texture types.
void LightInstance::CreateModuleProps()
{
    PropertySet props;
    // The value's C++ type goes to SetKeyValue as written, so 1.0f and 1 are not interchangeable
    // here.
    auto set = [&props](const char* key, const auto& value) { props.SetKeyValue(Symbol(key), value, true); };
    set("Light Color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    set("Light Intensity", 1.0f);
    set("Light Intensity Diffuse", 1.0f);
    set("Light Intensity Specular", 1.0f);
    set("Light Max Distance", 2.0f);
    set("Light Min Distance", 0.01f);
    set("Light Dimmer", 1.0f);
    set("Light Color Correction", 0.0f);
    set("Light Key Light", false);
    Set<String> groups;
    groups.insert(String("default"));
    set("Light Groups", groups);
    set("Dynamic on LightMap", false);
    set("Light Turned On", true);
    set("Light Wrap Around", 0.0f);
    set("Light Spot Inner Radius", 0.2f);
    set("Light Spot Outer Radius", 0.9f);
    set("Light Spot Texture Translate", Vector2(0.0f, 0.0f));
    set("Light Spot Texture Scale", Vector2(1.0f, 1.0f));
    set("Light Spot Texture Shear", Vector2(0.0f, 0.0f));
    set("Light Spot Texture Shear Origin", Vector2(1.0f, 1.0f));
    set("Light Spot Texture Rotate", 0.0f);
    set("Light Spot Texture Rotate Origin", Vector2(1.0f, 1.0f));
    set("Light Ambient Occlusion", 0.0f);
    // The name comes from the table InitializeModuleKeys reads, so the file written is the one the
    // handle names.
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eLight), props);
}

MetaClassDescription* LightInstance::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<LightInstance>::kTable;
    return description;
}
