/*
 * Registers SetCursorProps on the agent's property set, runs it once to take the current cursor
 * set, asks for that set to be loaded during set-up, and writes the module's default keys to its
 * own property file.
 */
#include "scene/modules/Rollover.h"

#include "core/math/Color.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"

namespace {

const Symbol kCursorProps("Rollover Cursor Props");

} // namespace

void Rollover::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<Rollover>(agent, module);
}

void Rollover::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    if (PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr) {
        // The callback has to be registered before the call below, because that call is what
        // delivers the present value to mhCursorProps for the load check further down.
        props->AddKeyCallback(kCursorProps, this, &Rollover::SetCursorProps);
        props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
    }
    // Loaded now so that the first roll-on never waits.
    if (mhCursorProps.GetHandleObjectInfo() && !mhCursorProps.IsLoaded() && !mhCursorProps.HasLoadFailed())
        mhCursorProps.GetObject();
}

// "Rollover Mesh" (a mesh handle) waits for the mesh type.
void Rollover::CreateModuleProps()
{
    PropertySet props;
    // Stored under the same symbol that SetAgent binds; the default handle names no set.
    props.SetKeyValue(kCursorProps, Handle<PropertySet>(), true);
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
