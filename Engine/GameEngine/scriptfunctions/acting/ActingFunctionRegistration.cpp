// The acting group in its published order: each entry goes to the head of
// its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/acting/ActingFunctions.h"

namespace {

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupActing);

ScriptBindingEntry sActorToAgent(sGroup, &ActorToAgent, "ActorToAgent");
ScriptBindingEntry sAgentToActor(sGroup, &AgentToActor, "AgentToActor");
ScriptBindingEntry sStyleIdleUsePersistentBehavior(sGroup, &StyleIdleUsePersistentBehavior,
                                                   "StyleIdleUsePersistentBehavior");
ScriptBindingEntry sStyleIdleSetManualControl(sGroup, &StyleIdleSetManualControl, "StyleIdleSetManualControl");
ScriptBindingEntry sStyleGuideSetMoodGroupIdle(sGroup, &StyleGuideSetMoodGroupIdle, "StyleGuideSetMoodGroupIdle");

} // namespace
